#pragma once
// "Setup a Library": the user picks a library and confirms; its PEOPLE rows get a primary library,
// the system's tables and triggers are installed, and the outcome is reported. The library that
// was connected before is connected again at the end.
#include <functional>

namespace amb {

struct SharedState;

// The handler of the menu entry "MNAmbrellisSetup". `showBusy` (may be empty) switches the
// hourglass pointer on and off around the work.
void MNAmbrellisSetup_Click(SharedState& state, const std::function<void(bool)>& showBusy = {});

}  // namespace amb
