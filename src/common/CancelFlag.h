#pragma once
// The flag Esc sets to stop the work in hand, and its one way back: once the system asked the
// program to end, it stays set, so that work started or going on after the stop ends at its first
// check instead of running to its end.
#include "common/SharedState.h"

namespace amb {

inline void ClearCancelFlag(SharedState& state) {
  state.Run.CancelFlag = state.Session.EndAfterRun;
}

// The system asked the program to end. A question it closed was answered by nobody: its Cancel is
// no No to go on with, and the command in hand does nothing more.
inline bool StopRequested(const SharedState& state) {
  return state.Session.EndAfterRun;
}

}  // namespace amb
