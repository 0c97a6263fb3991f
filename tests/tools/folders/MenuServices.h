#pragma once
// The clean-ups the main window's menu entries hand the folder commands, wired as the window wires
// them, for tests and workers that run the commands whole.
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/FolderRepair.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/folders/SpacesAndDuplicateLinks.h"
#include "tools/workspaces/ClearedFolderLinks.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"

namespace amb::test {

inline MergeServices MenuMergeServices() {
  MergeServices services;
  services.RemoveDupWorkspaces = RemoveDupWorkspaces;
  services.StripSpacesAndDups = StripSpacesAndDups;
  services.CleanupFolders = CleanupFolders;
  return services;
}

inline ClearServices MenuClearServices() {
  ClearServices services;
  services.RemoveFolderLinks = RemoveLinksToClearedFolder;
  services.RemoveLinks = RemoveClearedFolderLinks;
  return services;
}

}  // namespace amb::test
