/*
 * Hooks five admin menu entries of the main window to the windows they open, each behind a check
 * that a library change is allowed for the named command.
 */
#include "mainwindow/AdminEntries.h"

#include "admin/windows/AdminWindows.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/LibraryChangeGuard.h"
#include "mainwindow/MenuHandlers.h"

namespace amb {

void ConnectAdminEntries(DMMain& window, SharedState& state) {
  // Each window connects libraries while it is open, which a run in progress must not see.
  using Open = void (*)(SharedState&, QWidget*);
  // The command text is what LibraryChangeAllowed is asked about; when it refuses, the window is
  // not opened.
  const auto guarded = [&window, &state](const char* command, Open open) {
    // Every handler holds window and state by reference, so both must outlive the menu
    // connections.
    return [&window, &state, command, open] {
      if (LibraryChangeAllowed(state, QString::fromLatin1(command))) open(state, &window);
    };
  };
  ConnectMenuHandlers(
      window,
      {
          {QLatin1String("MNAmbrellisDisplayRows"), guarded("Display Pending Rows", OpenPendingRows)},
          {QLatin1String("MNAmbrellisProxy"), guarded("Set Proxy Users", OpenProxyUsers)},
          {QLatin1String("MNAmbrellisSubForms"), guarded("Set Subscription Forms", OpenSubscriptionForms)},
          {QLatin1String("MNTrelOptions"), guarded("Display Current DM Settings", OpenUserProperties)},
          {QLatin1String("MNSelDisplayRules"), guarded("Display rule parameters", OpenRuleDisplay)},
      });
}

}  // namespace amb
