#include "tools/folders/LibraryClearing.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StationCommandClaim.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/library/UserPropertyGrants.h"
#include "common/sql/NumberLists.h"
#include "common/sql/OwnTables.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "security/ClientViews.h"
#include "tools/folders/CommandWindow.h"
#include "tools/folders/CountedStep.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/folders/RunCounters.h"
#include "tools/folders/SystemFolderRemoval.h"

namespace amb {

namespace {

const QString kProductName = QStringLiteral("Ambrellis Ruruvidodav For OpenText eDOCS");

struct EntryWindow {
  CommandEntry Command;
  CounterCaptions Captions;
};

EntryWindow RememberWindow(SharedState& state) {
  EntryWindow entry;
  entry.Captions = NoteCounterCaptions(state);
  entry.Command = NoteCommandEntry(state);
  if (state.Ui) state.Ui->SetStatusText(QStringLiteral("Selecting library to process"));
  return entry;
}

void EndSequence(SharedState& state, const EntryWindow& entry) {
  WriteLog(state, DashLine());
  ReconnectAndEndRun(state, entry.Command);
  if (!state.Ui) return;
  state.Ui->SetControlEnabled(QStringLiteral("Button_Exit"), true);
  state.Ui->SetText(QStringLiteral("LabelDocLibrary"), QString());
  RestoreCounterCaptions(state, entry.Captions);
  SetRunCounters(state, QString());
  RestoreStatusLine(state, entry.Command);
}

void PrepareCounters(SharedState& state, const QString& library) {
  SetRunCounters(state, QStringLiteral("0"));
  state.Run.FilingSeconds = 0;
  state.Run.FolderSeconds = 0;
  if (!state.Ui) return;
  state.Ui->SetText(QStringLiteral("LabelDocLibrary"), library);
  ShowItemCaptions(state);
  state.Ui->SetStatusText(QStringLiteral("Clearing folders and workspaces from library ") + library);
}

// The refusals after the library choice; each shows its box.
bool MayClear(SharedState& state, const QString& library) {
  if (FolderRightsRefused(state)) return false;
  if (!state.Library.SettingsTableExists) {
    ShowMessage(state,
                QStringLiteral("You must create the TREL_SETTINGS table in library %1 before you can clear "
                               "folders in that library.")
                    .arg(library),
                BoxIcon::Exclamation);
    return false;
  }
  if (ShowMessage(state,
                  QStringLiteral("One last chance - are you ABSOLUTELY sure you want to remove all the "
                                 "Ambrellis folders from library %1?")
                      .arg(library),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes) {
    ShowMessage(state, QStringLiteral("Wise choice!"), BoxIcon::Exclamation);
    return false;
  }
  return true;
}

// Compared upper-cased, as every later statement selects the folders.
void AskAboutMigration(SharedState& state, LibraryClearRun& run) {
  const double count = RunCount(
      state,
      QStringLiteral("SELECT COUNT(*) FROM [OWNER].FOLDER WHERE UPPER(PATH) LIKE 'AMBRELLIS MIGRATION%'"));
  if (count == 0) return;
  if (ShowMessage(state,
                  QStringLiteral("Do you want to remove the %1 folder(s) created with Ambrellis Migration?")
                      .arg(FormatWhole(count)),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    run.ClearMigration = false;
}

QString MigrationExclusion(const LibraryClearRun& run) {
  return run.ClearMigration
             ? QString()
             : QStringLiteral(
                   " AND PARENT NOT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE UPPER(PATH) LIKE 'AMBRELLIS MIGRATION%')");
}

// A folder that holds a folder the run clears keeps its whole chain here: the sub-folder's link goes
// with the sub-folder, deepest first, and its other items with the folder, so that a run stopped
// before their turn leaves no folder that nothing leads to.
QString KeptChains(const LibraryClearRun& run) {
  return QStringLiteral(
             " AND PARENT NOT IN (SELECT PARENT FROM [OWNER].FOLDER_ITEM WHERE PARENT IS NOT NULL AND LIBRARY = 0 AND PARENT_LIBRARY = 0 AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE %1))")
      .arg(ClearedFolderCondition(run));
}

void PreClean(SharedState& state, const LibraryClearRun& run) {
  ShowStatus(state, QStringLiteral("Removing folder and workspace rows from library ") + run.ClearedLibrary);
  WriteLog(state, EqualsLine());
  QStringList statements;
  // A table of the name that another made keeps its rows, as set-up promised.
  QStringList columns;
  const OwnTableShape autobuilder = AutobuilderTableShape();
  const TableMaker maker = ProbeTableMaker(state, autobuilder, &columns);
  if (maker == TableMaker::Program)
    statements << QStringLiteral("DELETE FROM [OWNER].TREL_AUTOBUILDER");
  else if (maker == TableMaker::Other)
    LogWithDash(state, OtherTableText(run.ClearedLibrary, autobuilder.Name, columns,
                                      QStringLiteral("Clear Folders deletes none of its rows")));
  else if (maker == TableMaker::Unknown)
    LogWithDash(state,
                QStringLiteral("Warning: Unable to read the columns of TREL_AUTOBUILDER in library %1 - "
                               "its rows were kept")
                    .arg(run.ClearedLibrary));
  statements
      << QStringLiteral(
             "DELETE FROM [OWNER].FOLDER "
             "WHERE DOCNUMBER IS NULL OR DOCNUMBER NOT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE)")
      << QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE (PARENT IS NULL OR PARENT = 0)")
      << QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET PARENT_LIBRARY = 0 WHERE PARENT_LIBRARY IS NULL")
      << QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET LIBRARY = 0 WHERE LIBRARY IS NULL")
      << QStringLiteral(
             "DELETE FROM [OWNER].FOLDER_ITEM "
             "WHERE LIBRARY = 0 AND PARENT_LIBRARY = 0 "
             "AND PARENT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE UPPER(PATH) LIKE 'AMBRELLIS%')") +
             MigrationExclusion(run) + KeptChains(run);
  for (const QString& statement : statements) Skippable([&] { RunChange(state, statement); });
}

const QString kGlobalLibrary = QStringLiteral("AMBRELLIS");

// The numbers of the global library's migration folders, read in that library; nothing when they
// could not be read. The cleared library is connected again on return.
std::optional<std::vector<int>> GlobalMigrationFolders(SharedState& state, const LibraryClearRun& run) {
  std::optional<std::vector<int>> numbers;
  if (ConnectLibrary(state, kGlobalLibrary)) {
    const QueryRows read = ReadRows(
        state,
        QStringLiteral("SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE UPPER(PATH) LIKE 'AMBRELLIS MIGRATION%'"),
        1);
    if (!read.Failed) {
      numbers.emplace();
      for (const QStringList& row : NumberedRows(read)) numbers->push_back(static_cast<int>(Val(row[0])));
    }
  }
  if (!ConnectLibrary(state, run.ClearedLibrary)) return std::nullopt;
  return numbers;
}

// What keeps the links of the cleared library's documents into the global library's migration
// folders when the user chose to keep those folders; nothing when they cannot be told apart.
std::optional<QString> GlobalMigrationExclusion(SharedState& state, const LibraryClearRun& run) {
  if (run.ClearMigration) return QString();
  if (run.ClearedLibrary.toUpper() == kGlobalLibrary) return MigrationExclusion(run);
  const std::optional<std::vector<int>> numbers = GlobalMigrationFolders(state, run);
  if (!numbers) return std::nullopt;
  QString exclusion;
  for (const QString& list : NumberLists(*numbers))
    exclusion += QStringLiteral(" AND PARENT NOT IN (%1)").arg(list);
  return exclusion;
}

// For the client whose system folders live in the separate library "AMBRELLIS".
void ClientBranch(SharedState& state, const LibraryClearRun& run) {
  ShowStatus(state, QStringLiteral(
                        "For Vardo: Removing folder items in library %1 from folders in Ambrellis library")
                        .arg(run.ClearedLibrary));
  WriteLog(state, DashLine());
  const std::optional<QString> keepMigration = GlobalMigrationExclusion(state, run);
  if (keepMigration)
    RunChange(
        state,
        QStringLiteral(
            "DELETE FROM [OWNER].FOLDER_ITEM "
            "WHERE LIBRARY = 0 "
            "AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE APPLICATION <> (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER')) "
            "AND PARENT_LIBRARY = ") +
            RemoteLibraryIdSql(kGlobalLibrary, LibraryNameMatch::UpperCased) + *keepMigration);
  else
    LogWithDash(state,
                QStringLiteral("Warning: Unable to read the migration folders of library %1 - the folder "
                               "items in library %2 that point at its folders were kept")
                    .arg(kGlobalLibrary, run.ClearedLibrary));
  const QString upper = run.ClearedLibrary.toUpper();
  if (upper != kGlobalLibrary) {
    if (!ConnectLibrary(state, kGlobalLibrary)) return;
    ShowStatus(state, QStringLiteral("Removing folder items in global library %1 for documents in library %2")
                          .arg(ConnectedLibraryName(state), run.ClearedLibrary));
    WriteLog(state, DashLine());
    RunChange(
        state,
        QStringLiteral(
            "DELETE FROM [OWNER].FOLDER_ITEM "
            "WHERE PARENT_LIBRARY = 0 AND LIBRARY = %1 "
            "AND PARENT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE UPPER(PATH) LIKE 'AMBRELLIS%')%2")
            .arg(RemoteLibraryIdSql(upper, LibraryNameMatch::UpperCased), MigrationExclusion(run)));
  }
  ConnectLibrary(state, run.ClearedLibrary);
}

int FoldersLeft(const LibraryClearRun& run) {
  return static_cast<int>(std::count_if(run.Folders.begin(), run.Folders.end(),
                                        [](const ClearedFolder& entry) { return !entry.Removed; }));
}

// A run that met errors or was stopped has not cleared the library: its message says so, what is
// left, and asks for another run.
QString ClosingText(SharedState& state, const LibraryClearRun& run) {
  const QString library = ConnectedLibraryName(state);
  const QString removed = QString::number(run.RemovedCount);
  if (run.Stopped) {
    const QString errors =
        run.ErrorCount == 0 ? QString() : QStringLiteral(" and there were %1 error(s)").arg(run.ErrorCount);
    return QStringLiteral(
               "Library %1 folder information was not cleared completely: the clear was stopped with %2 "
               "folder(s) left%3. A total of %4 row(s) were removed or updated. Run this command again "
               "to finish. ")
        .arg(library, QString::number(FoldersLeft(run)), errors, removed);
  }
  if (run.ErrorCount == 0)
    return QStringLiteral(
               "Library %1 folder information has been cleared. A total of %2 row(s) were removed or updated. ")
        .arg(library, removed);
  return QStringLiteral(
             "Library %1 folder information was not cleared completely: there were %3 error(s). A "
             "total of %2 row(s) were removed or updated. Run this command again to finish. ")
      .arg(library, removed, QString::number(run.ErrorCount));
}

void ClosingReport(SharedState& state, const LibraryClearRun& run) {
  Skippable([&] { ConnectLibrary(state, run.ClearedLibrary); });
  const QString text = ClosingText(state, run);
  const bool cleared = run.ErrorCount == 0 && !run.Stopped;
  if (state.Ui) state.Ui->SetStatusText(text);
  WriteLog(state, text);
  WriteLog(state, EqualsLine());
  ShowMessage(state,
              text + QStringLiteral("You should exit and restart ") + kProductName +
                  QStringLiteral(" in order to clear any cached folder information."),
              cleared ? BoxIcon::Information : BoxIcon::Exclamation);
}

void ClearChosenLibrary(SharedState& state, const ClearServices& services, LibraryClearRun& run) {
  if (state.Ui) state.Ui->SetBusyPointer(true);
  MonitorHeartbeat(state);
  // The clear files nothing: the libraries it goes through keep the rules as loaded, so that their
  // connections read no settings that could fail among its own statements.
  const bool keepLoadedRules = state.Rules.KeepLoadedRules;
  state.Rules.KeepLoadedRules = true;
  AskAboutMigration(state, run);
  RunCountedStep(state, run.ErrorCount, QStringLiteral("folder and workspace rows were removed"),
                 [&] { PreClean(state, run); });
  if (state.Program.ClientName.toUpper().contains(QLatin1String("VARDO")))
    RunCountedStep(state, run.ErrorCount, QStringLiteral("folder items of the global library were removed"),
                   [&] { ClientBranch(state, run); });
  RefreshClientViews(state);
  bool listed = false;
  Skippable([&] { listed = RemoveSystemFolders(state, run, services); });
  if (listed) {
    // After a cancel the links of the folders removed so far go all the same: they point at
    // nothing, and no later run lists those folders again.
    if ((!state.Run.CancelFlag || run.RemovedCount > 0) && services.RemoveLinks)
      RunCountedStep(state, run.ErrorCount, QStringLiteral("links to the removed folders were removed"),
                     [&] { services.RemoveLinks(state, run); });
    ClosingReport(state, run);
  } else if (services.RemoveLinks) {
    // No folder is left, but an earlier run stopped in its folder loop may have left links to the
    // folders it removed.
    Skippable([&] { services.RemoveLinks(state, run); });
  }
  if (services.UnloadEditor) Skippable([&] { services.UnloadEditor(); });
  state.Rules.KeepLoadedRules = keepLoadedRules;
}

// The questions, the library's choice and the clear, while this station's claim is held.
bool AskAndClear(SharedState& state, const ClearServices& services) {
  if (ShowMessage(
          state,
          QStringLiteral(
              "Warning: This option will clear all folders and folder-related Workpace information "
              "from the library that you will select in the next screen. It is only intended to be run "
              "if you have installed Ambrellis into a test library, and wish to clear all the folder "
              "information placed into that library using Ambrellis. You should use EXTREME CAUTION "
              "when running this procedure.\r\n\r\nARE YOU ABSOLUTELY CERTAIN THAT YOU WISH TO "
              "CONTINUE?"),
          BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return false;
  const EntryWindow entry = RememberWindow(state);
  bool cleared = false;
  Skippable([&] {
    if (!SelectLibrary(state)) return;
    LibraryClearRun run;
    run.ClearedLibrary = ConnectedLibraryName(state);
    PrepareCounters(state, run.ClearedLibrary);
    if (!MayClear(state, run.ClearedLibrary)) return;
    ClearChosenLibrary(state, services, run);
    cleared = true;
  });
  EndSequence(state, entry);
  return cleared;
}

}  // namespace

bool ClearLibraryFolders(SharedState& state, const ClearServices& services) {
  if (LibraryObjectMissing(state)) return false;
  // The clear gives back and takes over chains held under this station's name: beside a copy that
  // works under it, the clear is refused before the user is asked anything.
  bool cleared = false;
  WhileStationClaimed(state, QStringLiteral("Clear Folders from Library"),
                      [&] { cleared = AskAndClear(state, services); });
  return cleared;
}

void MNAmbrellisClearLibrary_Click(SharedState& state, const ClearServices& services) {
  Skippable([&] { ClearLibraryFolders(state, services); });
}

}  // namespace amb
