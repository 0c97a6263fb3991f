#include "mainwindow/FolderToolEntries.h"

#include "mainwindow/MenuHandlers.h"
#include "tools/folders/DoubleSpacesCommand.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/FolderDocTypes.h"
#include "tools/folders/FolderRepair.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/folders/SortAndFix.h"
#include "tools/folders/SpacesAndDuplicateLinks.h"
#include "tools/workspaces/ClearedFolderLinks.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"

namespace amb {

void ConnectFolderToolEntries(DMMain& window, SharedState& state, EditorUnloader unloadEditor) {
  ConnectMenuHandlers(
      window, {
                  {QLatin1String("MNAmbrellisSortAndFix"), [&state] { MNAmbrellisSortAndFix_Click(state); }},
                  {QLatin1String("MNAmbrellisCheckForDups"),
                   [&state] {
                     MergeServices services;
                     services.RemoveDupWorkspaces = RemoveDupWorkspaces;
                     services.StripSpacesAndDups = StripSpacesAndDups;
                     services.CleanupFolders = CleanupFolders;
                     MNAmbrellisCheckForDups_Click(state, services);
                   }},
                  {QLatin1String("MNRemoveDupSpaces"), [&state] { MNRemoveDupSpaces_Click(state); }},
                  {QLatin1String("MNSetFolderDocTypes"), [&state] { MNSetFolderDocTypes_Click(state); }},
                  {QLatin1String("MNAmbrellisClearLibrary"),
                   [&state, unloadEditor] {
                     ClearServices services;
                     services.RemoveLinks = RemoveClearedFolderLinks;
                     services.UnloadEditor = unloadEditor;
                     MNAmbrellisClearLibrary_Click(state, services);
                   }},
              });
}

}  // namespace amb
