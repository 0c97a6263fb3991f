// A second workstation of the workspace chain test: puts one folder of MAINLIB into a user's
// workspace profile through the program's own add, over the libraries of a simulated session, and
// writes what came of it. Its clock runs a minute on at every reading, so that a wait for another
// workstation ends after a few rounds.
//
//   workspace_add_worker SESSION MACHINE FOLDER TEXT USER WORKSPACE OUTPUT
//
// The output file holds "added" or "refused", and "deferred" on a second line when the folder waits
// for a later pass. Exit code 0: the add ran; other codes: the set-up failed.
#include <QCoreApplication>
#include <QFile>

#include "FakeUi.h"
#include "SecondStation.h"
#include "SimulatedLogOn.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "platform/dmsim/Simulator.h"
#include "security/workspaces/AddToWorkspace.h"

namespace {

const QString kMainLib = QStringLiteral("MAINLIB");

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 8) return 2;

  auto sim = amb::test::OpenWorkerSession(args[1], kMainLib);
  if (!sim) return 3;

  amb::test::FakeUi ui;
  amb::SettingsStore settings(args[7] + QStringLiteral(".settings"));
  amb::SharedState state;
  state.Ui = &ui;
  state.Settings = &settings;
  state.Program.LogFilePath = args[7] + QStringLiteral(".LOG");
  state.Program.MachineName = args[2];
  amb::test::LogOnToSimulator(state, *sim);
  if (!amb::ConnectLibrary(state, kMainLib)) return 4;
  state.Rules.KeepLoadedRules = true;
  state.Rules.RulesArray.resize(2);
  state.Rules.RulesArray[1][amb::RuleName] = QStringLiteral("Rule One");
  state.Library.WorkspaceProfileForm = true;
  state.Clock = amb::test::RacingClock();

  amb::WorkspaceItemRequest request;
  request.WorkspaceItem = args[4];
  request.Docnumber = args[3].toInt();
  request.User_ID = args[5];
  request.WorkspaceName = args[6];
  request.Folder_Library = kMainLib;
  request.Item_Type = QStringLiteral("F");
  request.AddRemoteItems = 1;
  request.AddLocalItems = 1;
  request.Document_Library = kMainLib;
  request.UsePrimaryLibrary = false;
  request.RuleNumber = 1;
  const bool added = amb::AddToWorkspace(state, request);

  QFile output(args[7]);
  if (!output.open(QIODevice::WriteOnly | QIODevice::Text)) return 5;
  output.write(added ? "added\n" : "refused\n");
  if (state.Run.FilingDeferred) output.write("deferred\n");
  return 0;
}
