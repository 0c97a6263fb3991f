// A workstation of the folder commands' two-process tests: the program's "Remove Duplicate Folders",
// "Clear Folders from Library" or "Sort & Fix Folders" over the libraries of a simulated session,
// started when the go file appears. Every question is answered as a user going on would (no sort
// after merging); the boxes it shows are written to the output file, one a line with line breaks as
// spaces. With AMBRELLIS_CLAIM_DIR set, it is a copy of the program on this machine: the commands
// hold the station's claim in that folder, as the program's do.
//
//   folder_command_worker SESSION MACHINE merge|clear|sort OUTPUT GOFILE
//
// Or the run's filing of one document of MAINLIB into one of its folders, as a pass files it; the
// output file then holds "filed" or "not filed", and "deferred" when the document waits for a later
// pass. Once the filing waits for a lock another workstation holds, the wait file is written.
//
//   folder_command_worker SESSION MACHINE file OUTPUT GOFILE DOCNUMBER FOLDER WAITFILE
//
// Exit code 0: the command ran to its end; other codes: the set-up failed or the go file never came.
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "../GoingOnUser.h"
#include "FakeUi.h"
#include "SimulatedLogOn.h"
#include "StartFile.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "filing/AddFolderItem.h"
#include "platform/dmsim/Simulator.h"
#include "platform/host/Environment.h"
#include "platform/host/StationClaim.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/folders/SortAndFix.h"
#include "tools/workspaces/FolderCommandServices.h"

namespace {

const QString kMainLib = QStringLiteral("MAINLIB");

// The filing runs the event loop only while it waits for a lock: the first turn of the loop writes
// the wait file.
QString FileDocument(amb::SharedState& state, int docnumber, int folder, const QString& waitFile) {
  QTimer waiting;
  waiting.setSingleShot(true);
  QObject::connect(&waiting, &QTimer::timeout, [&] { QFile(waitFile).open(QIODevice::WriteOnly); });
  waiting.start(0);
  const bool filed = amb::AddFolderItem(state, docnumber, folder, QStringLiteral("P"), 0, kMainLib, kMainLib);
  return QLatin1String(filed ? "filed" : "not filed") +
         QLatin1String(state.Run.FilingDeferred ? "\ndeferred\n" : "\n");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool filing = args.size() == 9 && args[3] == QLatin1String("file");
  if (args.size() != 6 && !filing) return 2;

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
  amb::host::ProcessEnvironment environment;
  amb::host::StationClaims claims(amb::host::StationClaims::MachineFolder(environment));
  if (!environment.Variable(QStringLiteral("AMBRELLIS_CLAIM_DIR")).isEmpty()) state.Claims = &claims;
  amb::test::LogOnToSimulator(state, *sim);
  if (!amb::ConnectLibrary(state, kMainLib)) return 4;
  state.Rules.KeepLoadedRules = true;
  if (!amb::test::WaitForFile(args[5])) return 6;

  QString result;
  if (filing)
    result = FileDocument(state, args[6].toInt(), args[7].toInt(), args[8]);
  else if (args[3] == QLatin1String("merge"))
    amb::RemoveDupFolders(state, amb::FolderMergeServices());
  else if (args[3] == QLatin1String("sort"))
    amb::MNAmbrellisSortAndFix_Click(state);
  else
    amb::ClearLibraryFolders(state, amb::LibraryClearServices());

  QFile output(args[4]);
  if (!output.open(QIODevice::WriteOnly | QIODevice::Text)) return 5;
  output.write(result.toUtf8());
  for (const QString& box : dialogs.boxes)
    output.write(QString(box).replace(QLatin1String("\r\n"), QLatin1String(" ")).toUtf8() + '\n');
  return 0;
}
