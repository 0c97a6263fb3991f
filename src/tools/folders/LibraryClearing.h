#pragma once
// "Clear Folders from Library": removes from one chosen library every folder the system made or
// adopted, with the folder items and workspace items that point at them, after a SQL pre-clean.
#include "tools/folders/LibraryClearRun.h"

namespace amb {

// False when the command was refused or cancelled before the folders were handled.
bool ClearLibraryFolders(SharedState& state, const ClearServices& services);

// The handler of the menu entry "MNAmbrellisClearLibrary".
void MNAmbrellisClearLibrary_Click(SharedState& state, const ClearServices& services);

}  // namespace amb
