#pragma once
// The services the folder commands run with, wired once: the main window's menu, the test workers
// and the sweeps all take them from here, so that what is tested is what the menu runs.
#include <functional>

#include "tools/folders/DuplicateMergeRun.h"
#include "tools/folders/LibraryClearRun.h"

namespace amb {

// "Remove Duplicate Folders": the name clean-up, the folder repair and the removal of repeated
// workspace items around the merge.
MergeServices FolderMergeServices();

// "Clear Folders from Library": the links and workspace items of the cleared folders in every
// library; `unloadEditor` closes the rules editor where there is one.
ClearServices LibraryClearServices(std::function<void()> unloadEditor = {});

}  // namespace amb
