#pragma once
// The flag Esc sets to stop the work in hand, and its one way back: once the system asked the
// program to end, it stays set, so that work started or going on after the stop ends at its first
// check instead of running to its end. A command that met a library at fault keeps it set to its end
// too: every statement after the fault would fail the same way.
#include "common/SharedState.h"

namespace amb {

inline void ClearCancelFlag(SharedState& state) {
  state.Run.CancelFlag =
      state.Session.EndAfterRun || (state.Library.CommandEndsAtFault && !state.Run.RunInProgress);
}

// The system asked the program to end. A question it closed was answered by nobody: its Cancel is
// no No to go on with, and the command in hand does nothing more.
inline bool StopRequested(const SharedState& state) {
  return state.Session.EndAfterRun;
}

}  // namespace amb
