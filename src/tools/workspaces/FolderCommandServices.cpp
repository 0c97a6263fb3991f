#include "tools/workspaces/FolderCommandServices.h"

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

ClearServices FolderClearServices() {
  ClearServices services;
  services.RemoveFolderLinks = RemoveLinksToClearedFolder;
  services.RemoveLinks = RemoveClearedFolderLinks;
  return services;
}

}  // namespace amb
