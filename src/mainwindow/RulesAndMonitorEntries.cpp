#include "mainwindow/RulesAndMonitorEntries.h"

#include <QApplication>

#include "common/rules/RulesExchangeFile.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/LibraryChangeGuard.h"
#include "mainwindow/MonitorSqlLogin.h"

namespace amb {

namespace {

class BusyPointer {
 public:
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

void ConnectRulesAndMonitorEntries(DMMain& window, SharedState& state) {
  QObject::connect(&window, &DMMain::MenuEntryClicked, &window, [&state](const QString& name) {
    if (name == QLatin1String("MNAmbrellisExportToFile")) {
      MNAmbrellisExportToFile_Click(state);
    } else if (name == QLatin1String("MNAmbrellisImportFromFile")) {
      if (LibraryChangeAllowed(state, QStringLiteral("Import Rules"))) MNAmbrellisImportFromFile_Click(state);
    } else if (name == QLatin1String("MNTrelMonitorDOCSADM")) {
      const BusyPointer busy;
      MNTrelMonitorDOCSADM_Click(state);
    }
  });
}

}  // namespace amb
