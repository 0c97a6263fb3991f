#pragma once
// The main window's folder tool entries on the "&Tools" menu.
namespace amb {

class DMMain;
struct SharedState;

// Connects "Sort && Fix Folders" and "Remove Duplicate &Folders" to their commands.
void ConnectFolderToolEntries(DMMain& window, SharedState& state);

}  // namespace amb
