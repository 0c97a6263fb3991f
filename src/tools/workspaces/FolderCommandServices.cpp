/*
 * Builds the two service bundles the folder commands run with. The merge bundle gets the
 * duplicate-item removal, the name clean-up and the folder repair. The clear bundle gets both link
 * removers and the caller's editor unloader.
 */
#include "tools/workspaces/FolderCommandServices.h"

#include <utility>

#include "tools/folders/FolderRepair.h"
#include "tools/folders/SpacesAndDuplicateLinks.h"
#include "tools/workspaces/ClearedFolderLinks.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"

namespace amb {

MergeServices FolderMergeServices() {
  MergeServices services;
  services.RemoveDupWorkspaces = RemoveDupWorkspaces;
  services.StripSpacesAndDups = StripSpacesAndDups;
  services.CleanupFolders = CleanupFolders;
  return services;
}

ClearServices LibraryClearServices(std::function<void()> unloadEditor) {
  ClearServices services;
  services.RemoveFolderLinks = RemoveLinksToClearedFolder;
  services.RemoveLinks = RemoveClearedFolderLinks;
  // Moved in, so an empty function given by default stays empty in the bundle.
  services.UnloadEditor = std::move(unloadEditor);
  return services;
}

}  // namespace amb
