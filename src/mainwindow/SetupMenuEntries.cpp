#include "mainwindow/SetupMenuEntries.h"

#include <QApplication>

#include "mainwindow/DMMain.h"
#include "mainwindow/LibraryChangeGuard.h"
#include "setup/LibrarySetup.h"

namespace amb {

namespace {

void ShowBusyPointer(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace

void ConnectSetupEntries(DMMain& window, SharedState& state) {
  QObject::connect(&window, &DMMain::MenuEntryClicked, &window, [&state](const QString& name) {
    if (name == QLatin1String("MNAmbrellisSetup") &&
        LibraryChangeAllowed(state, QStringLiteral("Setup a Library")))
      MNAmbrellisSetup_Click(state, ShowBusyPointer);
  });
}

}  // namespace amb
