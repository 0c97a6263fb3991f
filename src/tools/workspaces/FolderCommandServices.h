#pragma once
// The clean-ups the folder commands are handed: the workspace tools they call into, wired once for
// the main window's menu and for everything else that runs the commands whole.
#include "tools/folders/DuplicateMergeRun.h"
#include "tools/folders/LibraryClearRun.h"

namespace amb {

// "Remove Duplicate Folders": its name clean-up, folder repair and workspace de-duplication.
MergeServices FolderMergeServices();

// "Clear Folders from Library": the removal of links to the cleared folders in every library; the
// caller adds the editor's unloading where there is an editor.
ClearServices FolderClearServices();

}  // namespace amb
