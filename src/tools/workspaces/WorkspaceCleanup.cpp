/*
 * Runs the "Cleanup Workspaces" tool: the library the user picks becomes the folder library, its
 * folder keys are read once, and then every library of the session is connected in turn so that
 * workspace items opening folders of that library are pointed at the matching folder and take its
 * name. CleanupRun carries the folder library, the search text, the folder list and the running
 * count of repointed items from the read through the library pass to the closing message. The
 * folders must be read before the pass, because the pass changes the connected library. Afterwards
 * the library connected when the tool started is connected again and its users' workspaces are
 * sorted.
 */
#include "tools/workspaces/WorkspaceCleanup.h"

#include <vector>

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
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "security/workspaces/SortWorkspace.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/ClientRepointing.h"
#include "tools/workspaces/FolderKeys.h"
#include "tools/workspaces/RegistryDataSql.h"
#include "tools/workspaces/ToolWindow.h"

namespace amb {

namespace {

// Settings key, under the product name and the "General" section, where the last accepted search
// text is kept and offered again as the default answer.
const QString kSearchKey = QStringLiteral("DupSearchCharacter");

// Repointed is shown in LabelNF and in the closing message; RepointFolder adds to it the row
// counts of its LINKID updates.
struct CleanupRun {
  QString FolderLibrary;
  SearchText Search;
  std::vector<FolderKey> Folders;
  int Repointed = 0;
};

// Asks until an answer is accepted. A non-empty answer is accepted at once, and so is an empty one
// when nothing was remembered. Otherwise the user must confirm dropping the remembered character.
// The accepted text is saved even when empty, so an empty answer also clears what was remembered.
QString AskSearchText(SharedState& state) {
  const QString remembered =
      state.Settings
          ? state.Settings->GetSetting(kProductName, QStringLiteral("General"), kSearchKey, QString())
          : QString();
  for (;;) {
    const std::optional<QString> answer =
        state.Dialog
            ? state.Dialog->InputBox(
                  QStringLiteral("Is there a special character (such as a bracket) that identifies the "
                                 "portion of a folder that should be the basis of a match? If so, enter "
                                 "that character here. If you want to search the right-most portion of "
                                 "the folder name starting with that character, enter a minus sign "
                                 "before the character (e.g., '-[')"),
                  QStringLiteral("Enter any search character"), remembered)
            : std::nullopt;
    // The boxes a stop closes answer nothing: asked again, they would be closed again for good.
    if (StopRequested(state)) return remembered;
    // A cancelled or missing box gives no value and counts as an empty answer.
    const QString text = answer.value_or(QString());
    // With "[" remembered and an empty answer, Yes saves and returns "", while No shows the box
    // again with "[" as the default.
    if (!text.isEmpty() || remembered.isEmpty() ||
        ShowMessage(
            state,
            QStringLiteral("Are you really sure you do not wish to continue to use the character '%1'?")
                .arg(remembered),
            BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes) {
      if (state.Settings)
        state.Settings->SaveSetting(kProductName, QStringLiteral("General"), kSearchKey, text);
      return text;
    }
  }
}

// False when the read was cancelled.
bool ReadFolders(SharedState& state, CleanupRun& run) {
  ShowStatus(state,
             QStringLiteral("Fetching folders to compare to workspaces from library ") + run.FolderLibrary);
  LogDashLine(state);
  // Three columns per row: the folder number, the key to match and the folder name, in the order
  // they fill FolderKey.
  const QueryRows read = ReadRows(state, FolderKeyQuery(state, run.Search), 3);
  std::vector<FolderKey> folders;
  for (const QStringList& row : NumberedRows(read)) {
    // A folder with an empty key has nothing to match and is dropped.
    if (row[1].isEmpty()) continue;
    folders.push_back({FormatWhole(Val(row[0])), row[1], row[2]});
    SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(folders.size())));
    // Every 200 kept folders.
    if (folders.size() % 200 == 0) MonitorHeartbeat(state);
    if (state.Run.CancelFlag) return false;
  }
  // Only the folders that UnambiguousKeys returns take part in the pass.
  run.Folders = UnambiguousKeys(state, folders);
  return true;
}

// The items of the connected library that point into the folder library and open folders.
QString FolderItemsOfLibrary(const SharedState& state, const QString& folderLibrary) {
  // Returns a condition to be appended after AND. Both subqueries give the ENTITYID of property
  // rows, so it selects rows belonging to item nodes whose LIBRARY is the folder library and whose
  // TYPE is FOLDER.
  return QStringLiteral(
             "ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'LIBRARY' AND DATA%1) "
             "AND ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'TYPE' AND DATA%2)")
      .arg(DataIs(state, folderLibrary), DataIs(state, QStringLiteral("FOLDER")));
}

// Two updates on the property rows of matching items. The LINKID update must come first because
// the second one rewrites NAME, which is the value the first one matches against the key. Run the
// other way round, renamed items would no longer match the key and would keep their old LINKID.
// Only the first update's row count is added to Repointed.
void RepointFolder(SharedState& state, CleanupRun& run, const FolderKey& folder) {
  // With a search part an item's name need only begin with the key, where the library can say so.
  const QString name =
      run.Search.Part.isEmpty() ? DataIs(state, folder.Key) : DataBeginsWithOrIs(state, folder.Key);
  const QString items = FolderItemsOfLibrary(state, run.FolderLibrary);
  run.Repointed += RunChange(
      state,
      QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = '%1' "
                     "WHERE NAME = 'LINKID' "
                     "AND ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'NAME' AND DATA%2) "
                     "AND %3")
          .arg(folder.Number, name, items));
  SetLabel(state, "LabelNF", FormatWhole(run.Repointed));
  // Sets NAME, DESCRIPTION and LINKNAME to the folder's name wherever they still match the key.
  RunChange(state, QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = '%1' "
                                  "WHERE NAME IN ('NAME', 'DESCRIPTION', 'LINKNAME') AND DATA%2 AND %3")
                       .arg(FixSQLText(folder.Name), name, items));
}

// False when a cancel ended the pass.
bool CleanupLibrary(SharedState& state, CleanupRun& run, int position, int count) {
  // Returns true when the library was finished or had nothing to do, so that RepointEverywhere
  // goes on to the next library.
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state, QStringLiteral("Cleaning up workspaces in library %1 (%2 of %3)")
                        .arg(library, QString::number(position), QString::number(count)));
  LogDashLine(state);
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  // When UsesClientRepointing is true, the whole library is handed to RepointByNameKey and its
  // result is returned in place of the per-folder updates below.
  if (UsesClientRepointing(state, run.Search))
    return RepointByNameKey(state, run.Folders, run.Search, run.FolderLibrary, position, count,
                            run.Repointed);
  // Counts the LINKID rows of items pointing into the folder library.
  const double items = RunCount(
      state, QStringLiteral(
                 "SELECT COUNT(*) FROM [OWNER].REGISTRY "
                 "WHERE NAME = 'LINKID' "
                 "AND ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'LIBRARY' AND DATA%1)")
                 .arg(DataIs(state, run.FolderLibrary)));
  // A library with no such item skips every per-folder update, e.g. 0 items with 500 folders runs
  // no UPDATE at all.
  if (items == 0) return true;
  for (size_t f = 0; f < run.Folders.size(); ++f) {
    Skippable([&] { RepointFolder(state, run, run.Folders[f]); });
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(f + 1)));
    // Every 100 folders the interface gets to process its pending events.
    if ((f + 1) % 100 == 0 && state.Ui) state.Ui->PumpEvents();
    if (state.Run.CancelFlag) return false;
  }
  return true;
}

// Library indexes run from 1 to Count. A library that cannot be connected is passed over, while a
// false result from CleanupLibrary ends the pass. Without a library list nothing is done.
void RepointEverywhere(SharedState& state, CleanupRun& run) {
  if (!state.Session.LibsObject) return;
  const int count = state.Session.LibsObject->Count();
  for (int i = 1; i <= count && !state.Run.CancelFlag; ++i) {
    bool goOn = true;
    Skippable([&] {
      if (ConnectLibrary(state, state.Session.LibsObject->Item(i)->Name()))
        goOn = CleanupLibrary(state, run, i, count);
    });
    if (!goOn) break;
  }
}

// Connects the entry library again, then collects every node two levels below a PEOPLE row that
// has a child row named "WS-…", and sorts each one.
void ResortEntryWorkspaces(SharedState& state, const QString& entryLibrary) {
  Skippable([&] { ConnectLibrary(state, entryLibrary); });
  ShowStatus(state, QStringLiteral("Step 2 - Re-sort all the workspaces in Library "));
  LogDashLine(state);
  const QueryRows read = ReadRows(
      state,
      QStringLiteral(
          "SELECT DISTINCT ENTITYID FROM [OWNER].REGISTRY "
          "WHERE ENTITYID IN (SELECT SYSTEM_ID FROM [OWNER].REGISTRY WHERE ENTITYID IN (SELECT SYSTEM_ID FROM [OWNER].REGISTRY WHERE ENTITYID IN (SELECT SYSTEM_ID FROM [OWNER].PEOPLE))) "
          "AND NAME LIKE 'WS-%'"),
      1);
  std::vector<int> workspaces;
  for (const QStringList& row : NumberedRows(read)) workspaces.push_back(ValAsInt(row[0]));
  // With no such node, neither the counting status nor the finishing status is shown.
  if (workspaces.empty()) return;
  const int count = static_cast<int>(workspaces.size());
  ShowStatus(state, QStringLiteral("Sorting %1 workspace(s)").arg(count));
  LogDashLine(state);
  for (int k = 0; k < count; ++k) {
    Skippable([&] { SortWorkspace(state, workspaces[k]); });
    if (state.Ui)
      state.Ui->SetStatusText(QStringLiteral("Sorting workspace item %1 of %2")
                                  .arg(QString::number(k + 1), QString::number(count)));
  }
  ShowStatus(state, QStringLiteral("Finished sorting %1 workspace(s)").arg(count));
  LogDashLine(state);
}

// Returns "True" once the closing message is shown, and an empty string on each earlier exit.
// RunFlag is set and the cancel flag cleared before the read; CleanupWorkspaces resets both
// whatever this returns.
QString RunCleanup(SharedState& state, const QString& entryLibrary) {
  if (state.Ui)
    state.Ui->SetStatusText(
        QStringLiteral("Select the library to process the Cleanup Workspaces function, which will make sure "
                       "that workspaces are "
                       "accessing the correct folders in the selected library and are sorted properly."));
  if (!SelectLibrary(state)) return {};
  CleanupRun run;
  // The library selected just above is the folder library, so it must be read before the pass
  // connects other libraries.
  run.FolderLibrary = ConnectedLibraryName(state);
  if (state.Ui) state.Ui->SetBusyPointer(true);
  if (state.Ui)
    state.Ui->SetStatusText(QStringLiteral("Preparing to cleanup workspaces in library ") +
                            run.FolderLibrary);
  run.Search = ParseSearchText(AskSearchText(state));
  if (state.Ui) state.Ui->ShowWorkingColour();
  state.Run.RunFlag = true;
  ClearCancelFlag(state);
  // A cancel while reading ends the run before any library is changed.
  if (!ReadFolders(state, run) || state.Run.CancelFlag) return {};
  if (run.Folders.empty()) {
    ShowMessage(state,
                QStringLiteral("No folders to compare with workspaces in library ") + run.FolderLibrary,
                BoxIcon::Exclamation);
    return {};
  }
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(run.Folders.size())));
  RepointEverywhere(state, run);
  // This runs even when a cancel ended the library pass early.
  ResortEntryWorkspaces(state, entryLibrary);
  const QString closing =
      QStringLiteral("Finished cleaning up %1 workspace(s) in %2 libraries")
          .arg(QString::number(run.Repointed),
               QString::number(state.Session.LibsObject ? state.Session.LibsObject->Count() : 0));
  WriteLog(state, closing);
  LogDashLine(state);
  ShowMessage(state, closing, BoxIcon::Information);
  return QStringLiteral("True");
}

}  // namespace

// Returns "False" when LibraryCommandMayStart refuses. Otherwise it returns whatever RunCleanup
// set, which stays empty if that result was never set.
QString CleanupWorkspaces(SharedState& state) {
  if (!LibraryCommandMayStart(state, QStringLiteral("CleanupWorkspaces"))) return QStringLiteral("False");
  const ToolWindow entry = RememberToolWindow(state);
  // KeepLoadedRules is set here and is not reset by this function.
  state.Rules.KeepLoadedRules = true;
  QString result;
  // Workspaces are sorted while this station holds their chains.
  WhileStationClaimed(state, QStringLiteral("Cleanup Workspaces"),
                      [&] { Skippable([&] { result = RunCleanup(state, entry.Library); }); });
  Skippable([&] {
    if (state.Ui) state.Ui->ShowRestingColour();
  });
  // Reset after every run, whatever the result, so that a later command starts clear.
  state.Run.RunFlag = false;
  ClearCancelFlag(state);
  Skippable([&] {
    if (state.Ui) state.Ui->SetControlEnabled(QStringLiteral("Button_Exit"), true);
  });
  // The tool window remembered before the run is put back last.
  RestoreToolWindow(state, entry);
  return result;
}

void MNCleanupWorkspaces_Click(SharedState& state) {
  // The menu handler ignores the result.
  Skippable([&] { CleanupWorkspaces(state); });
}

}  // namespace amb
