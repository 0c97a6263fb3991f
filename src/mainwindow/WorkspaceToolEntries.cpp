#include "mainwindow/WorkspaceToolEntries.h"

#include "mainwindow/MenuHandlers.h"
#include "tools/folders/MatterCodeRepair.h"
#include "tools/workspaces/ClientFunctions.h"
#include "tools/workspaces/ClientWorkspaceBuilder.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"
#include "tools/workspaces/LocalMattersCleanup.h"
#include "tools/workspaces/WorkspaceCleanup.h"

namespace amb {

void ConnectWorkspaceToolEntries(DMMain& window, SharedState& state) {
  ConnectMenuHandlers(
      window, {
                  {QLatin1String("MNCleanupWorkspaces"), [&state] { MNCleanupWorkspaces_Click(state); }},
                  {QLatin1String("MNRemoveDupWorkspaces"), [&state] { MNRemoveDupWorkspaces_Click(state); }},
                  {QLatin1String("MNCustom"),
                   [&state] {
                     ClientCleanups cleanups;
                     cleanups.VardoWorkspaces = VardoWorkspaces;
                     cleanups.NorvickMatterCleanup = NorvickMatterCleanup;
                     cleanups.MorvelWSCleanup = MorvelWSCleanup;
                     MNCustom_Click(state, cleanups);
                   }},
              });
}

}  // namespace amb
