#pragma once
// The main window's folder tool entries on the "&Tools" menu.
namespace amb {

class DMMain;
struct SharedState;

// Connects "Sort && Fix Folders" to its command.
void ConnectFolderToolEntries(DMMain& window, SharedState& state);

}  // namespace amb
