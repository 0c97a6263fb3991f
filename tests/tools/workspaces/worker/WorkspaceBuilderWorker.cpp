// A second copy of the program on the same machine, running the client workspace builder over the
// libraries of a simulated session under a given station name. Once its marker is in the library it
// writes the ready file and waits for the go file before it goes on, so that a test can act while
// this copy is in the middle of its run. The boxes it shows are written to the output file.
//
//   workspace_builder_worker SESSION MACHINE CLAIMDIR OUTPUT READYFILE GOFILE
//
// Exit code 0: the builder ran to its end; other codes: the set-up failed or the go file never came.
#include <QCoreApplication>
#include <QFile>

#include "FakeUi.h"
#include "ScriptedDialogs.h"
#include "SimulatedLogOn.h"
#include "StartFile.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"
#include "platform/host/StationClaim.h"
#include "tools/workspaces/ClientWorkspaceBuilder.h"

namespace {

const QString kMainLib = QStringLiteral("MAINLIB");

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 7) return 2;

  auto sim = amb::test::OpenWorkerSession(args[1], kMainLib);
  if (!sim) return 3;
  auto db = sim->Session()->Database(kMainLib);
  if (!db) return 3;

  amb::test::FakeUi ui;
  amb::test::ScriptedDialogs dialogs;
  dialogs.ExpectText(QStringLiteral("My Matters"));
  dialogs.ExpectText(kMainLib);
  dialogs.Expect(amb::BoxAnswer::Ok);
  amb::SettingsStore settings(args[4] + QStringLiteral(".settings"));
  amb::host::StationClaims claims(args[3]);
  amb::SharedState state;
  state.Ui = &ui;
  state.Dialog = &dialogs;
  state.Settings = &settings;
  state.Claims = &claims;
  state.Program.LogFilePath = args[4] + QStringLiteral(".LOG");
  state.Program.MachineName = args[2];
  state.Program.ClientName = QStringLiteral("MORVEL KESTRIN");
  amb::test::LogOnToSimulator(state, *sim);
  if (!amb::ConnectLibrary(state, kMainLib)) return 4;
  state.Rules.KeepLoadedRules = true;

  bool paused = false;
  bool goCame = true;
  ui.onPump = [&] {
    if (paused) return;
    const auto marker = db->Run(QStringLiteral("SELECT COUNT(*) FROM NEEDS_FOLDERING WHERE SID = -99999"));
    if (!marker.Ok || marker.Rows.empty() || marker.Rows[0][0].toInt() == 0) return;
    paused = true;
    QFile ready(args[5]);
    ready.open(QIODevice::WriteOnly);
    ready.close();
    goCame = amb::test::WaitForFile(args[6]);
  };
  amb::MorvelWSCleanup(state);

  QFile output(args[4]);
  if (!output.open(QIODevice::WriteOnly | QIODevice::Text)) return 5;
  for (const auto& box : dialogs.boxes) output.write(box.text.toUtf8() + '\n');
  return goCame && paused ? 0 : 6;
}
