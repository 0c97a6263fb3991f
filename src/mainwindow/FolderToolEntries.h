#pragma once
// The main window's folder tool entries on the "&Tools" menu.
namespace amb {

class DMMain;
struct SharedState;

// Connects "Sort && Fix Folders", "Remove Duplicate &Folders" (with its name clean-up and folder
// repair) and "Remove Duplicate Spaces" to their commands.
void ConnectFolderToolEntries(DMMain& window, SharedState& state);

}  // namespace amb
