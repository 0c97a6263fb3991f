// A second copy of the program importing a rules file into a library under a given station name, as
// the menu's import does. Once it has written STOPAT rows aside it writes the ready file and waits
// for good, so that a test can act while this copy is in the middle of its import and then kill it.
//
//   rules_import_worker SESSION LIBRARY MACHINE CLAIMDIR FILE STOPAT READYFILE
//
// It never ends of itself: exit code 5 says the import ended before STOPAT rows were aside, lower
// codes that the set-up failed.
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include "FakeUi.h"
#include "ScriptedDialogs.h"
#include "SimulatedLogOn.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "common/rules/RulesExchangeFile.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"
#include "platform/host/StationClaim.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 8) return 2;
  const QString library = args[2];
  auto sim = amb::test::OpenWorkerSession(args[1], library);
  if (!sim) return 3;
  auto db = sim->Session()->Database(library);
  if (!db) return 3;

  amb::test::FakeUi ui;
  amb::test::ScriptedDialogs dialogs;
  dialogs.ExpectText(args[5]);
  dialogs.Expect(amb::BoxAnswer::Yes);
  dialogs.Expect(amb::BoxAnswer::Ok);
  amb::SettingsStore settings(args[7] + QStringLiteral(".settings"));
  amb::host::StationClaims claims(args[4]);
  amb::SharedState state;
  state.Ui = &ui;
  state.Dialog = &dialogs;
  state.Settings = &settings;
  state.Claims = &claims;
  state.Program.LogFilePath = args[7] + QStringLiteral(".LOG");
  state.Program.MachineName = args[3];
  amb::test::LogOnToSimulator(state, *sim);
  if (!amb::ConnectLibrary(state, library)) return 4;

  const int stopAt = args[6].toInt();
  ui.onPump = [&] {
    const auto aside = db->Run(
        QStringLiteral("SELECT COUNT(*) FROM TREL_SETTINGS WHERE MASTER_KEY LIKE 'AMBRELLIS_IMPORT_%'"));
    if (!aside.Ok || aside.Rows.empty() || aside.Rows[0][0].toInt() < stopAt) return;
    QFile ready(args[7]);
    ready.open(QIODevice::WriteOnly);
    ready.close();
    for (;;) QThread::sleep(1);  // until the test kills this copy
  };
  amb::MNAmbrellisImportFromFile_Click(state);
  return 5;
}
