#pragma once
// The main window's library set-up entries ("&Setup" > "Initial &Setup...").
namespace amb {

class DMMain;
struct SharedState;

// Connects "Setup a Library" to its command.
void ConnectSetupEntries(DMMain& window, SharedState& state);

}  // namespace amb
