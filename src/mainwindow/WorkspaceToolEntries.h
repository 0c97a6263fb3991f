#pragma once
// The main window's workspace tool entries on the "&Tools" menu.
namespace amb {

class DMMain;
struct SharedState;

// Connects "Remove Duplicate &Workspaces" to its command.
void ConnectWorkspaceToolEntries(DMMain& window, SharedState& state);

}  // namespace amb
