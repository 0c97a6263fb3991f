/*
 * Wires the Tools menu's workspace entries to their click handlers. Each handler is wrapped by
 * WhenNoRun under the command's name, and the object names are paired with their handlers for
 * ConnectMenuHandlers.
 */
#include "mainwindow/WorkspaceToolEntries.h"

#include "mainwindow/LibraryChangeGuard.h"
#include "mainwindow/MenuHandlers.h"
#include "tools/workspaces/ClientFunctions.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"
#include "tools/workspaces/WorkspaceCleanup.h"

namespace amb {

// The lambdas capture `state` by reference, so it must outlive the menu connections made here.
void ConnectWorkspaceToolEntries(DMMain& window, SharedState& state) {
  const auto guarded = [&state](const char* command, std::function<void()> click) {
    return WhenNoRun(state, QString::fromLatin1(command), std::move(click));
  };
  // ClientCleanupServices() is called inside the lambda, so it runs at each click rather than once
  // at connection time.
  const auto custom = [&state] { MNCustom_Click(state, ClientCleanupServices()); };
  ConnectMenuHandlers(
      window, {
                  {QLatin1String("MNCleanupWorkspaces"),
                   guarded("Cleanup Workspaces", [&state] { MNCleanupWorkspaces_Click(state); })},
                  {QLatin1String("MNRemoveDupWorkspaces"),
                   guarded("Remove Duplicate Workspaces", [&state] { MNRemoveDupWorkspaces_Click(state); })},
                  {QLatin1String("MNCustom"), guarded("Custom", custom)},
              });
}

}  // namespace amb
