#pragma once
// The main window's workspace tool entries on the "&Tools" menu.
namespace amb {

class DMMain;
struct SharedState;

// Connects "&Cleanup Workspaces" and "Remove Duplicate &Workspaces" to their commands.
void ConnectWorkspaceToolEntries(DMMain& window, SharedState& state);

}  // namespace amb
