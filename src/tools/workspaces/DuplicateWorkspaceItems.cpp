#include "tools/workspaces/DuplicateWorkspaceItems.h"

#include <QStringList>
#include <vector>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StationCommandClaim.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "tools/folders/CountedStep.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/RegistryDataSql.h"
#include "tools/workspaces/ToolWindow.h"

namespace amb {

namespace {

// An item is the same as another when it opens the same folder or quick search of the same
// library: LINKID alone would take a folder of another library, or a quick search, that happens to
// carry the same number for a repeat.
struct DuplicateGroup {
  QString LinkId;
  QString Library;
  QString Type;
  int WorkspaceNode = 0;
  int ControlRecord = 0;
};

// R1 the item's LINKID row, R2 the item node, R3 the workspace node, R4 and R5 the item's LIBRARY
// and TYPE rows. An item that lost its LIBRARY or TYPE row is still compared: the missing value is a
// value of its own.
const QString kItemJoin = QStringLiteral(
    " FROM [OWNER].REGISTRY R1 INNER JOIN [OWNER].REGISTRY R2 ON R1.ENTITYID = R2.SYSTEM_ID "
    "INNER JOIN [OWNER].REGISTRY R3 ON R2.ENTITYID = R3.SYSTEM_ID "
    "LEFT OUTER JOIN [OWNER].REGISTRY R4 ON R4.ENTITYID = R2.SYSTEM_ID AND R4.NAME = 'LIBRARY' "
    "LEFT OUTER JOIN [OWNER].REGISTRY R5 ON R5.ENTITYID = R2.SYSTEM_ID AND R5.NAME = 'TYPE' "
    "WHERE R1.NAME = 'LINKID' AND UPPER(R2.NAME) LIKE 'WM%' AND UPPER(R3.NAME) LIKE 'WS%'");

// The member condition on one of the optional rows: a group read without the value takes the items
// that lack the row (or carry it empty).
QString OptionalIs(const SharedState& state, const QString& column, const QString& value) {
  if (value.isEmpty()) return QStringLiteral("(%1 IS NULL OR %1%2)").arg(column, DataIs(state, value));
  return column + DataIs(state, value);
}

// False when the groups could not be read.
bool ReadGroups(SharedState& state, std::vector<DuplicateGroup>& groups) {
  const QString key = QStringLiteral("%1, %2, %3")
                          .arg(GroupableData(state, QStringLiteral("R1.DATA")),
                               GroupableData(state, QStringLiteral("R4.DATA")),
                               GroupableData(state, QStringLiteral("R5.DATA")));
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT %1, R2.ENTITYID, R3.ENTITYID, COUNT(*)%2 GROUP BY %1, R2.ENTITYID, R3.ENTITYID "
                     "HAVING COUNT(*) > 1")
          .arg(key, kItemJoin),
      5);
  for (const QStringList& row : NumberedRows(read))
    groups.push_back({FormatWhole(Val(row[0])), row[1], row[2], ValAsInt(row[3]), ValAsInt(row[4])});
  return !read.Failed;
}

std::vector<int> ReadMembers(SharedState& state, const DuplicateGroup& group) {
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT DISTINCT R1.ENTITYID%1 AND R1.DATA%2 AND %3 AND %4 AND R2.ENTITYID = %5 "
                     "AND R3.ENTITYID = %6 ORDER BY R1.ENTITYID")
          .arg(kItemJoin, DataIs(state, group.LinkId),
               OptionalIs(state, QStringLiteral("R4.DATA"), group.Library),
               OptionalIs(state, QStringLiteral("R5.DATA"), group.Type), QString::number(group.WorkspaceNode),
               QString::number(group.ControlRecord)),
      1);
  std::vector<int> members;
  if (read.Rows.size() < 2) return members;
  for (const QStringList& row : NumberedRows(read)) members.push_back(ValAsInt(row[0]));
  return members;
}

struct DuplicateRun {
  QStringList Libraries;
  bool Named = false;  // called with a library name: nothing is shown
  int Removed = 0;
  // Libraries in which statements failed: their repeats may not all be gone.
  int Errors = 0;
};

void RemoveGroup(SharedState& state, DuplicateRun& run, const DuplicateGroup& group) {
  const std::vector<int> members = ReadMembers(state, group);
  if (members.size() < 2) return;
  for (size_t i = 0; i + 1 < members.size() && !CommandMetFault(state); ++i) {
    const int changed = RunChange(
        state,
        QStringLiteral("DELETE FROM [OWNER].REGISTRY WHERE SYSTEM_ID = %1 OR ENTITYID = %1").arg(members[i]));
    if (changed > 0) SetLabel(state, "LabelNF", FormatWhole(++run.Removed));
  }
}

void ProcessLibrary(SharedState& state, DuplicateRun& run, int position) {
  if (!ConnectLibrary(state, run.Libraries[position])) return;
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state, QStringLiteral("Checking for duplicate workspace item(s) in library ") + library);
  WriteLog(state, DashLine());
  std::vector<DuplicateGroup> groups;
  bool read = false;
  Skippable([&] { read = ReadGroups(state, groups); });
  // A search that did not run found nothing: the library is not said to have no repeats.
  if (!read) return;
  if (groups.empty()) {
    const QString text = QStringLiteral("No duplicate workspaces found in library ") + library;
    WriteLog(state, text);
    WriteLog(state, DashLine());
    if (run.Libraries.size() == 1 && !run.Named) ShowMessage(state, text, BoxIcon::Information);
  } else {
    SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(groups.size())));
    SetLabel(state, "LabelRead", QStringLiteral("0"));
    ShowStatus(state,
               QStringLiteral("Processing %1 duplicate workspace item(s) in library %2 (Library  %3 of %4)")
                   .arg(QString::number(groups.size()), library, QString::number(position + 1),
                        QString::number(run.Libraries.size())));
    WriteLog(state, DashLine());
    for (size_t g = 0; g < groups.size() && !CommandMetFault(state); ++g) {
      Skippable([&] { RemoveGroup(state, run, groups[g]); });
      SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(g + 1)));
      if ((g + 1) % 50 == 0 && state.Ui) state.Ui->PumpEvents();
    }
    ShowStatus(state, QStringLiteral("Finished with library ") + library);
    WriteLog(state, DashLine());
  }
  SetLabel(state, "LabelTotal", QString());
  SetLabel(state, "LabelRead", QString());
}

QStringList ChooseLibraries(SharedState& state, const QString& libraryName) {
  if (!libraryName.isEmpty()) return {libraryName};
  if (state.Ui)
    state.Ui->SetStatusText(
        QStringLiteral("Select library to process the Remove Duplicate Workspace function"));
  if (SelectLibrary(state)) return {ConnectedLibraryName(state)};
  return SessionLibraries(state);
}

bool RunOverLibraries(SharedState& state, DuplicateRun& run) {
  if (run.Libraries.size() != 1 &&
      ShowMessage(
          state,
          QStringLiteral("Are you sure you want to process the Remove Duplicate Workspace function on %1 "
                         "libraries?")
              .arg(run.Libraries.size()),
          BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return false;
  state.Rules.KeepLoadedRules = true;
  if (state.Ui) state.Ui->SetBusyPointer(true);
  for (const char* label : {"LabelTotal", "LabelRead", "LabelNF"}) SetLabel(state, label, QString());
  for (int k = 0; k < run.Libraries.size() && !CommandMetFault(state); ++k)
    RunCountedStep(state, run.Errors,
                   QStringLiteral("removing duplicate workspace items in library ") + run.Libraries[k],
                   [&] { ProcessLibrary(state, run, k); });
  const QString where = run.Libraries.size() == 1 ? QStringLiteral("library ") + ConnectedLibraryName(state)
                                                  : QStringLiteral("%1 libraries").arg(run.Libraries.size());
  const QString removed =
      QStringLiteral("%1 duplicated workspace(s) removed from %2").arg(QString::number(run.Removed), where);
  const QString summary = run.Errors == 0 ? removed
                                          : QStringLiteral(
                                                "Removing duplicate workspace items is not finished: %1, "
                                                "%2 error(s) - run the command again to finish it.")
                                                .arg(removed, QString::number(run.Errors));
  WriteLog(state, summary);
  WriteLog(state, DashLine());
  if (run.Libraries.size() > 1 || !run.Named)
    ShowMessage(state, summary, run.Errors == 0 ? BoxIcon::Information : BoxIcon::Exclamation);
  return true;
}

}  // namespace

bool RemoveDupWorkspaces(SharedState& state, const QString& LibraryName) {
  if (!LibraryCommandMayStart(state, QStringLiteral("RemoveDupWorkspaces"))) return false;
  const ToolWindow entry = RememberToolWindow(state);
  DuplicateRun run;
  run.Named = !LibraryName.isEmpty();
  bool result = false;
  // Workspaces are sorted while this station holds their chains.
  WhileStationClaimed(state, QStringLiteral("Remove Duplicate Workspaces"), [&] {
    Skippable([&] {
      run.Libraries = ChooseLibraries(state, LibraryName);
      result = RunOverLibraries(state, run);
    });
  });
  RestoreToolWindow(state, entry);
  return result;
}

void MNRemoveDupWorkspaces_Click(SharedState& state) {
  Skippable([&] { RemoveDupWorkspaces(state, QString()); });
}

}  // namespace amb
