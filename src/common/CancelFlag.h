#pragma once
// The flag Esc sets to stop the work in hand, and its one way back: once the system asked the
// program to end, it stays set, so that work started or going on after the stop ends at its first
// check instead of running to its end.
#include "common/SharedState.h"

namespace amb {

inline void ClearCancelFlag(SharedState& state) {
  state.Run.CancelFlag = state.Session.EndAfterRun;
}

}  // namespace amb
