#include "mainwindow/WorkspaceToolEntries.h"

#include "mainwindow/DMMain.h"
#include "tools/folders/MatterCodeRepair.h"
#include "tools/workspaces/ClientFunctions.h"
#include "tools/workspaces/ClientWorkspaceBuilder.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"
#include "tools/workspaces/LocalMattersCleanup.h"
#include "tools/workspaces/WorkspaceCleanup.h"

namespace amb {

void ConnectWorkspaceToolEntries(DMMain& window, SharedState& state) {
  QObject::connect(&window, &DMMain::MenuEntryClicked, &window, [&state](const QString& name) {
    if (name == QLatin1String("MNCleanupWorkspaces")) MNCleanupWorkspaces_Click(state);
    if (name == QLatin1String("MNRemoveDupWorkspaces")) MNRemoveDupWorkspaces_Click(state);
    if (name == QLatin1String("MNCustom")) {
      ClientCleanups cleanups;
      cleanups.VardoWorkspaces = VardoWorkspaces;
      cleanups.NorvickMatterCleanup = NorvickMatterCleanup;
      cleanups.MorvelWSCleanup = MorvelWSCleanup;
      MNCustom_Click(state, cleanups);
    }
  });
}

}  // namespace amb
