// dmsim setup: the system's own "Setup a Library" run without its window, every question answered
// with its default but the queue table's drop while it holds documents, so that a simulated library
// is ready for the program in one command.
#include <QFileInfo>

#include "DmsimCommands.h"
#include "HeadlessPorts.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/VisibleText.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/SqlRunner.h"
#include "platform/dmsim/LibraryFileCheck.h"
#include "platform/dmsim/Simulator.h"
#include "setup/LibrarySetup.h"

namespace amb::dmsim::tool {

namespace {

void LogOn(SharedState& state, Simulator& sim) {
  state.Session.Dm = &sim;
  state.Session.FusionApp = sim.CreateApplication();
  state.Session.FusionApp->Logon(0);
  state.Session.SessionToken = state.Session.FusionApp->SecurityToken();
  state.Session.LibsObject = state.Session.FusionApp->Libraries();
}

// A library no statement got past is said with its file, the reason and what to do, once.
bool SaidFault(const SharedState& state, QTextStream& err) {
  if (state.Library.Faults.empty()) return false;
  Say(err, LibraryFaultText(state.Library.Faults.front(), QStringLiteral("the set-up did not finish")));
  return true;
}

// The set-up's question whether to drop the queue table is answered No while the table holds rows
// (or cannot be counted): those documents would be lost unfiled.
DefaultAnswerDialogs::OwnAnswer QueueKeptWhileItHoldsDocuments(SharedState& state, bool recreateQueue) {
  return [&state, recreateQueue](const MessageBoxRequest& request) -> std::optional<BoxAnswer> {
    if (recreateQueue ||
        !request.text.startsWith(QStringLiteral("Table NEEDS_FOLDERING already exists in library ")))
      return std::nullopt;
    const std::optional<int> queued =
        RunForCount(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].NEEDS_FOLDERING"));
    if (queued == 0) return std::nullopt;
    return BoxAnswer::No;
  };
}

}  // namespace

int RunSetup(const CommonOptions& options, bool recreateQueue, QTextStream& out, QTextStream& err) {
  std::unique_ptr<Simulator> sim = OpenSimulator(options, err);
  if (!sim) return 1;
  const QString library = TargetLibrary(options, *sim);
  if (!sim->Session()->Library(library)) {
    Say(err, QStringLiteral("no library %1 in the session").arg(library));
    return 1;
  }
  // The platform connects no library whose user it cannot identify; the set-up would only say that it
  // cannot connect.
  if (sim->Session()->Library(library)->UserId.isEmpty()) {
    Say(err, QStringLiteral("the session names no user for library %1 (UserId= under [Library.%1] of %2 is "
                            "empty): name the DM user the session logs on as there")
                 .arg(library, sim->Config().Path));
    return 1;
  }
  // A file that is no library is said with its reason here: the set-up's log beside it may not be
  // writable either.
  if (const std::optional<QString> why =
          WhyNotALibraryFile(*sim->Session()->Library(library), sim->Config().Path)) {
    Say(err, *why);
    return 1;
  }
  // The library the set-up asks the user to pick is the one named here.
  sim->Session()->LibraryChooser = [library](const QStringList&) { return library; };

  HeadlessUi ui;
  SettingsStore settings;
  SharedState state;
  DefaultAnswerDialogs dialogs(out, QueueKeptWhileItHoldsDocuments(state, recreateQueue));
  state.Ui = &ui;
  state.Dialog = &dialogs;
  state.Settings = &settings;
  state.Program.LogFilePath =
      QFileInfo(options.Session).absolutePath() + QStringLiteral("/Ambrellis_Maintenance.LOG");
  LogOn(state, *sim);
  if (!ConnectLibrary(state, library)) {
    if (!SaidFault(state, err)) Say(err, QStringLiteral("cannot connect library ") + library);
    return 1;
  }
  if (SaidFault(state, err)) return 1;
  MNAmbrellisSetup_Click(state);
  if (!state.Program.CurrentLogFile.isEmpty())
    out << "Log: " << VisibleText(state.Program.CurrentLogFile) << "\n";
  if (SaidFault(state, err)) return 1;
  return dialogs.LastMessage().startsWith(QStringLiteral("Setup complete for ")) ? 0 : 1;
}

}  // namespace amb::dmsim::tool
