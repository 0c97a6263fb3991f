#include "mainwindow/AdminEntries.h"

#include "admin/windows/AdminWindows.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/LibraryChangeGuard.h"

namespace amb {

void ConnectAdminEntries(DMMain& window, SharedState& state) {
  QObject::connect(&window, &DMMain::MenuEntryClicked, &window, [&window, &state](const QString& name) {
    // Each window connects libraries while it is open, which a run in progress must not see.
    const auto allowed = [&state](const char* command) {
      return LibraryChangeAllowed(state, QString::fromLatin1(command));
    };
    if (name == QLatin1String("MNAmbrellisDisplayRows")) {
      if (allowed("Display Pending Rows")) OpenPendingRows(state, &window);
    } else if (name == QLatin1String("MNAmbrellisProxy")) {
      if (allowed("Set Proxy Users")) OpenProxyUsers(state, &window);
    } else if (name == QLatin1String("MNAmbrellisSubForms")) {
      if (allowed("Set Subscription Forms")) OpenSubscriptionForms(state, &window);
    } else if (name == QLatin1String("MNTrelOptions")) {
      if (allowed("Display Current DM Settings")) OpenUserProperties(state, &window);
    } else if (name == QLatin1String("MNSelDisplayRules")) {
      if (allowed("Display rule parameters")) OpenRuleDisplay(state, &window);
    }
  });
}

}  // namespace amb
