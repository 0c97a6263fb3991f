// A workstation of the folder commands' two-process test: the program's "Remove Duplicate Folders" or
// "Clear Folders from Library" over the libraries of a simulated session, started when the go file
// appears. Every question is answered as a user going on would (no sort after merging); the boxes it
// shows are written to the output file, one a line with line breaks as spaces.
//
//   folder_command_worker SESSION MACHINE merge|clear OUTPUT GOFILE
//
// Exit code 0: the command ran to its end; other codes: the set-up failed or the go file never came.
#include <QCoreApplication>
#include <QFile>

#include "../GoingOnUser.h"
#include "../MenuServices.h"
#include "FakeUi.h"
#include "SimulatedLogOn.h"
#include "StartFile.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "platform/dmsim/Simulator.h"

namespace {

const QString kMainLib = QStringLiteral("MAINLIB");

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 6) return 2;

  auto sim = amb::test::OpenWorkerSession(args[1], kMainLib);
  if (!sim) return 3;

  amb::test::FakeUi ui;
  amb::test::GoingOnUser dialogs;
  amb::SettingsStore settings(args[4] + QStringLiteral(".settings"));
  amb::SharedState state;
  state.Ui = &ui;
  state.Dialog = &dialogs;
  state.Settings = &settings;
  state.Program.LogFilePath = args[4] + QStringLiteral(".LOG");
  state.Program.MachineName = args[2];
  amb::test::LogOnToSimulator(state, *sim);
  if (!amb::ConnectLibrary(state, kMainLib)) return 4;
  state.Rules.KeepLoadedRules = true;
  if (!amb::test::WaitForFile(args[5])) return 6;

  if (args[3] == QLatin1String("merge"))
    amb::RemoveDupFolders(state, amb::test::MenuMergeServices());
  else
    amb::ClearLibraryFolders(state, amb::test::MenuClearServices());

  QFile output(args[4]);
  if (!output.open(QIODevice::WriteOnly | QIODevice::Text)) return 5;
  for (const QString& box : dialogs.boxes)
    output.write(QString(box).replace(QLatin1String("\r\n"), QLatin1String(" ")).toUtf8() + '\n');
  return 0;
}
