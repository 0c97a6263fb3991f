#include "tools/workspaces/ClientWorkspaceBuilder.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "common/CancelFlag.h"
#include "common/Dialogs.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StationCommandClaim.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueItem.h"
#include "common/library/QueueTableNames.h"
#include "common/sql/SqlRunner.h"
#include "tools/folders/CountedStep.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/ClientFunctions.h"
#include "tools/workspaces/ClientWorkspaceRun.h"
#include "tools/workspaces/PropertylessItems.h"
#include "tools/workspaces/ToolWindow.h"
#include "tools/workspaces/UnattachedMatterFolders.h"
#include "tools/workspaces/UserWorkspaces.h"

namespace amb {

namespace {

const QString kWorkspaceKey = QStringLiteral("MKR_WORKSPACE");
const QString kFolderLibraryKey = QStringLiteral("MKR_FOLDER_LIBRARY");

// False when the administrator does not confirm a run over several libraries.
bool ChooseLibraries(SharedState& state, BuilderRun& run) {
  if (SelectLibrary(state)) {
    run.Libraries = {ConnectedLibraryName(state)};
    return true;
  }
  run.Libraries = SessionLibraries(state);
  if (ShowMessage(state, QStringLiteral("Process from top to bottom? (No processes from bottom to top)"),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    std::reverse(run.Libraries.begin(), run.Libraries.end());
  return run.Libraries.size() <= 1 ||
         ShowMessage(state,
                     QStringLiteral("Are you sure you want to process this function on %1 Libraries?")
                         .arg(run.Libraries.size()),
                     BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
}

bool InHouseClient(const SharedState& state) {
  return IsInHouseClient(state.Program.ClientName);
}

QString Ask(SharedState& state, const QString& prompt, const QString& key, const QString& fallback) {
  const QString offered =
      state.Settings ? state.Settings->GetSetting(kProductName, QStringLiteral("General"), key, fallback)
                     : fallback;
  const std::optional<QString> answer =
      state.Dialog ? state.Dialog->InputBox(prompt, state.Program.AppTitle, offered) : std::nullopt;
  return answer.value_or(QString());
}

void Remember(SharedState& state, const QString& key, const QString& value) {
  if (state.Settings) state.Settings->SaveSetting(kProductName, QStringLiteral("General"), key, value);
}

// How the run's libraries count a name: as the connected library does when it is the only one;
// otherwise in characters, the fewest places any engine counts, so that only a name no library
// could hold is refused before the libraries are reached.
dm::ColumnUnits RunUnits(const SharedState& state, const BuilderRun& run) {
  return run.Libraries.size() == 1 && SameLibrary(run.Libraries.front(), ConnectedLibraryName(state))
             ? ColumnUnitsOf(state)
             : dm::ColumnUnits::Characters;
}

// A name whose workspace node could not be written in the run's libraries, however often the
// command ran, is refused where it is typed.
bool WorkspaceNameFits(SharedState& state, const BuilderRun& run) {
  const QString tooLong = WorkspaceNameTooLong(run.Workspace, RunUnits(state, run));
  if (tooLong.isEmpty()) return true;
  const QString text =
      QStringLiteral("The workspace name %1 is %2 - job canceled.").arg(InQuotes(run.Workspace), tooLong);
  WriteLog(state, text);
  LogDashLine(state);
  ShowMessage(state, text, BoxIcon::Exclamation);
  return false;
}

// False when an answer was empty, or the workspace name cannot be stored.
bool ChooseWorkspace(SharedState& state, BuilderRun& run) {
  if (InHouseClient(state)) {
    run.Workspace = QStringLiteral("MATTERS");
    run.FolderLibrary = QStringLiteral("MKR_AMBRELLIS");
    return true;
  }
  run.Workspace = Ask(state, QStringLiteral("Enter the name of the workspace to process"), kWorkspaceKey,
                      QStringLiteral("My Matters"));
  // A name of blanks would be stored as an empty name: every user would get a nameless workspace.
  if (Trim(run.Workspace).isEmpty() || !WorkspaceNameFits(state, run)) return false;
  Remember(state, kWorkspaceKey, run.Workspace);
  run.FolderLibrary = Trim(Ask(state, QStringLiteral("Enter the name of the folder library"),
                               kFolderLibraryKey, QStringLiteral("VUZADA")));
  if (run.FolderLibrary.isEmpty()) return false;
  Remember(state, kFolderLibraryKey, run.FolderLibrary);
  return true;
}

bool FolderLibraryExists(SharedState& state, const BuilderRun& run) {
  for (const QString& name : SessionLibraries(state))
    if (SameLibrary(name, run.FolderLibrary)) return true;
  const QString text =
      run.FolderLibrary + QStringLiteral(" cannot be processed or does not exist - job canceled.");
  WriteLog(state, text);
  LogDashLine(state);
  ShowMessage(state, text, BoxIcon::Exclamation);
  return false;
}

// The marker row carries the station that wrote it, so that a run can tell its own marker from
// another computer's. The run holds the station's claim on this machine while it works, so a marker
// of this station it finds was left by a run that never ended (the program was closed or killed),
// not by a living copy beside this one. A marker without a holder comes from a run that could not
// say who it was, and is taken as left behind as well.
QString MarkerSql(const QString& condition = QString()) {
  return QStringLiteral("[OWNER].NEEDS_FOLDERING WHERE SID = %1%2")
      .arg(QString::number(kQueueMarkerSid), condition);
}

// A marker left by a dead run is taken away; false when another computer's is there, or the markers
// cannot be read.
bool ClearDeadMarkers(SharedState& state) {
  const QueryRows markers = ReadRows(state, QStringLiteral("SELECT LOCKED_BY FROM ") + MarkerSql(), 1);
  if (markers.Failed) return false;
  if (markers.Rows.empty()) return true;
  for (const QStringList& row : markers.Rows) {
    const QString holder = Trim(row[0]);
    if (!holder.isEmpty() && !HeldByThisStation(state, holder)) {
      LogWithDash(state, QStringLiteral("It appears another computer is running this process"));
      WriteLog(state, QStringLiteral("The library is marked by ") + holder);
      return false;
    }
  }
  WriteLog(state, QStringLiteral("Warning: Removing the marker an earlier run left in library ") +
                      ConnectedLibraryName(state));
  bool failed = false;
  RunChange(state,
            QStringLiteral("DELETE FROM ") +
                MarkerSql(QStringLiteral(" AND (LOCKED_BY = '%1' OR LOCKED_BY = '' OR LOCKED_BY IS NULL)")
                              .arg(MachineLiteral(state))),
            &failed);
  return !failed;
}

// False when another computer's marker row is in the library. The marker is written only when none
// is there, in one statement, so that two computers starting together cannot both go on.
bool MarkLibrary(SharedState& state) {
  if (!ClearDeadMarkers(state)) return false;
  const QString from = IsOracle(state) ? QStringLiteral(" FROM DUAL") : QString();
  const int written = RunChange(
      state, QStringLiteral("INSERT INTO [OWNER].NEEDS_FOLDERING (SID, LOCKED_BY) SELECT %1, '%2'%3 "
                            "WHERE NOT EXISTS (SELECT 1 FROM [OWNER].NEEDS_FOLDERING WHERE SID = %1)")
                 .arg(QString::number(kQueueMarkerSid), MachineLiteral(state), from));
  if (written == 1) return true;
  LogWithDash(state, QStringLiteral("It appears another computer is running this process"));
  return false;
}

void UnmarkLibrary(SharedState& state, const BuilderRun& run) {
  ShowStatus(state, QStringLiteral("Finished with library ") + run.Library);
  LogDashLine(state);
  RunChange(state, QStringLiteral("DELETE FROM ") +
                       MarkerSql(QStringLiteral(" AND LOCKED_BY = '%1'").arg(MachineLiteral(state))));
}

// Exit and Esc ask for a stop while the builder runs; it is honoured between stages and libraries,
// and the library in hand is unmarked all the same.
void BuildWorkspaces(SharedState& state, BuilderRun& run) {
  const int failuresBefore = run.Failures;
  const int failedBefore = state.Run.FailedStatements;
  const std::function<void()> stages[] = {
      [&] { CreateControlRecords(state, run); },
      [&] { CreateMissingWorkspaces(state, run); },
      [&] {
        RepairWorkspaceProperties(state, run);
        run.EveryUserListed = run.Failures == failuresBefore && state.Run.FailedStatements == failedBefore;
      },
      [&] {
        if (!run.Users.empty()) RepairPropertylessItems(state, run);
      },
      [&] {
        if (!run.Users.empty()) RestoreUnattachedFolders(state, run);
      },
  };
  for (const auto& stage : stages) {
    if (state.Run.CancelFlag) return;
    stage();
  }
}

void ProcessLibrary(SharedState& state, BuilderRun& run, const QString& name) {
  if (!ConnectLibrary(state, name)) {
    LogWithDash(state, QStringLiteral("Skipping library ") + name);
    ++run.Failures;
    return;
  }
  // A library whose engine counts more places for the name than it was checked with when typed.
  if (const QString tooLong = WorkspaceNameTooLong(run.Workspace, ColumnUnitsOf(state)); !tooLong.isEmpty()) {
    LogWithDash(state, QStringLiteral("Error: The workspace name %1 is %2 - skipping library %3")
                           .arg(InQuotes(run.Workspace), tooLong, name));
    ++run.Failures;
    return;
  }
  if (!MarkLibrary(state)) {
    ++run.Failures;
    return;
  }
  run.Library = ConnectedLibraryName(state);
  Skippable([&] { BuildWorkspaces(state, run); });
  // The stages leave the library in hand connected; the marker goes only from there.
  bool connected = false;
  Skippable([&] { connected = ConnectLibrary(state, run.Library); });
  if (connected) UnmarkLibrary(state, run);
}

// Another copy on this machine works under this station's name: its markers are its own.
void RefuseRun(SharedState& state, const StationCommandClaim& claim) {
  const QString text = claim.Refusal() + QStringLiteral(" - job canceled.");
  LogWithDash(state, text);
  ShowMessage(state, text, BoxIcon::Exclamation);
}

void RunBuilder(SharedState& state) {
  BuilderRun run;
  if (!ChooseLibraries(state, run)) return;
  state.Rules.KeepLoadedRules = true;
  if (!ChooseWorkspace(state, run) || !FolderLibraryExists(state, run)) return;
  if (state.Ui) {
    state.Ui->SetBusyPointer(true);
    state.Ui->ShowWorkingColour();
  }
  const StationCommandClaim claim(state, StationName(state), QStringLiteral("building client workspaces"));
  if (!claim.Taken()) return RefuseRun(state, claim);
  state.Run.RunFlag = true;
  ClearCancelFlag(state);
  for (int i = 0; i < run.Libraries.size() && !state.Run.CancelFlag; ++i) {
    run.Position = i + 1;
    RunCountedStep(state, run.Failures, QStringLiteral("cleaning up library ") + run.Libraries[i],
                   [&] { ProcessLibrary(state, run, run.Libraries[i]); });
    SetLabel(state, "LabelTotal", QStringLiteral("0"));
    SetLabel(state, "LabelRead", QStringLiteral("0"));
  }
  // A library left out, a record or workspace not made whole, a failed statement or a stop: the work
  // is not done, and the box must not say it is.
  const bool stopped = state.Run.CancelFlag;
  QString text = QStringLiteral("Finished cleaning up %1 libraries").arg(run.Libraries.size());
  if (run.Failures > 0)
    text = QStringLiteral(
               "Cleaning up %1 libraries is not finished: %2 error(s) - run the command again to "
               "finish it. Check %3 for the errors.")
               .arg(QString::number(run.Libraries.size()), QString::number(run.Failures),
                    state.Program.CurrentLogFile);
  else if (stopped)
    text = QStringLiteral(
               "Cleaning up %1 libraries was stopped before it finished - run the command again "
               "to finish it.")
               .arg(run.Libraries.size());
  ShowMessage(state, text, run.Failures > 0 || stopped ? BoxIcon::Exclamation : BoxIcon::Information);
}

}  // namespace

void MorvelWSCleanup(SharedState& state) {
  const QString entryLibrary = ConnectedLibraryName(state);
  const QString caption = state.Ui ? state.Ui->StatusText() : QString();
  if (state.Ui) state.Ui->SetStatusText(QStringLiteral("Selecting library to process"));
  Skippable([&] { RunBuilder(state); });
  Skippable([&] {
    LogDashLine(state);
    state.Rules.KeepLoadedRules = false;
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
  state.Run.RunFlag = false;
  ClearCancelFlag(state);
  if (state.Ui) {
    state.Ui->SetStatusText(caption);
    state.Ui->SetBusyPointer(false);
    state.Ui->ShowRestingColour();
    state.Ui->SetControlEnabled(QStringLiteral("Button_Exit"), true);
  }
  SetLabel(state, "LabelTotal", QString());
  SetLabel(state, "LabelRead", QString());
}

}  // namespace amb
