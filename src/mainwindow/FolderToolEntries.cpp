#include "mainwindow/FolderToolEntries.h"

#include "mainwindow/DMMain.h"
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
  QObject::connect(&window, &DMMain::MenuEntryClicked, &window, [&state, unloadEditor](const QString& name) {
    if (name == QLatin1String("MNAmbrellisSortAndFix")) MNAmbrellisSortAndFix_Click(state);
    if (name == QLatin1String("MNAmbrellisCheckForDups")) {
      MergeServices services;
      services.RemoveDupWorkspaces = RemoveDupWorkspaces;
      services.StripSpacesAndDups = StripSpacesAndDups;
      services.CleanupFolders = CleanupFolders;
      MNAmbrellisCheckForDups_Click(state, services);
    }
    if (name == QLatin1String("MNRemoveDupSpaces")) MNRemoveDupSpaces_Click(state);
    if (name == QLatin1String("MNSetFolderDocTypes")) MNSetFolderDocTypes_Click(state);
    if (name == QLatin1String("MNAmbrellisClearLibrary")) {
      ClearServices services;
      services.RemoveLinks = RemoveClearedFolderLinks;
      services.UnloadEditor = unloadEditor;
      MNAmbrellisClearLibrary_Click(state, services);
    }
  });
}

}  // namespace amb
