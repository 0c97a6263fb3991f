#include "mainwindow/FolderToolEntries.h"

#include "mainwindow/DMMain.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/SortAndFix.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"

namespace amb {

void ConnectFolderToolEntries(DMMain& window, SharedState& state) {
  QObject::connect(&window, &DMMain::MenuEntryClicked, &window, [&state](const QString& name) {
    if (name == QLatin1String("MNAmbrellisSortAndFix")) MNAmbrellisSortAndFix_Click(state);
    if (name == QLatin1String("MNAmbrellisCheckForDups"))
      MNAmbrellisCheckForDups_Click(state, {.RemoveDupWorkspaces = RemoveDupWorkspaces});
  });
}

}  // namespace amb
