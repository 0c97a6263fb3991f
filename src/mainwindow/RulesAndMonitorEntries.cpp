/*
 * Connects the main window's rules export and import entries and its DOCSADM Information entry to
 * their commands. Each command is wrapped by WhenNoRun together with the title it is given.
 */
#include "mainwindow/RulesAndMonitorEntries.h"

#include <QApplication>

#include "common/rules/RulesExchangeFile.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/LibraryChangeGuard.h"
#include "mainwindow/MenuHandlers.h"
#include "mainwindow/MonitorSqlLogin.h"

namespace amb {

namespace {

// Holds Qt's wait cursor for its lifetime: the constructor pushes it as the application's override
// cursor and the destructor removes it, even when the command leaves by an exception. Copying is
// deleted, so the cursor is restored only once.
class BusyPointer {
 public:
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

void ConnectRulesAndMonitorEntries(DMMain& window, SharedState& state) {
  ConnectMenuHandlers(window, {
                                  {QLatin1String("MNAmbrellisExportToFile"),
                                   WhenNoRun(state, QStringLiteral("Export Rules"),
                                             [&state] { MNAmbrellisExportToFile_Click(state); })},
                                  {QLatin1String("MNAmbrellisImportFromFile"),
                                   WhenNoRun(state, QStringLiteral("Import Rules"),
                                             [&state] { MNAmbrellisImportFromFile_Click(state); })},
                                  // It connects the monitor's library and asks for a password.
                                  {QLatin1String("MNTrelMonitorDOCSADM"),
                                   WhenNoRun(state, QStringLiteral("DOCSADM Information"),
                                             [&state] {
                                               // The pointer is held only around the DOCSADM
                                               // command and is released when the lambda returns.
                                               const BusyPointer busy;
                                               MNTrelMonitorDOCSADM_Click(state);
                                             })},
                              });
}

}  // namespace amb
