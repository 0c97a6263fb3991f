#pragma once
// The main window's folder tool entries on the "&Tools" menu.
#include "mainwindow/ConfigureEntry.h"

namespace amb {

class DMMain;
struct SharedState;

// Connects "Sort && Fix Folders", "Remove Duplicate &Folders" (with its name clean-up and folder
// repair), "Remove Duplicate Spaces" and "Clear Folders from Library" to their commands; the last
// closes the rules editor through `unloadEditor` when it ends.
void ConnectFolderToolEntries(DMMain& window, SharedState& state, EditorUnloader unloadEditor = {});

}  // namespace amb
