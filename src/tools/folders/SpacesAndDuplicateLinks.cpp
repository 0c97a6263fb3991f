/*
 * Tidies one library in two steps. First, runs of blanks are collapsed in folder profile names, in
 * local folder links' display names and in root object names. Then, once the user agrees, repeated
 * links of one item in one folder are deleted until only the one with the lowest SYSTEM_ID is
 * left. Rows are read first and changed one by one, each inside Skippable, so one failed row
 * leaves the rest going. Each duplicate row is worked under its folder's chain lock, first in the
 * folder's library and then, if it differs, in the item's. A folder that had deletions is sorted
 * after its last row.
 */
#include "tools/folders/SpacesAndDuplicateLinks.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderSort.h"
#include "security/ClientViews.h"
#include "tools/folders/BlankRuns.h"
#include "tools/folders/ChainUnlink.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

// One blank-collapsing step. Query yields SYSTEM_ID, name and DOCNUMBER for each row, and Refresh
// asks for RefreshClientViews once the stage's rows are done.
struct NameStage {
  const char* Query;
  const char* Update;  // %1 the name, %2 the row's SYSTEM_ID
  const char* What;
  bool Refresh;
  bool LinksToFolders = false;  // the rows name local folders by their DOCNUMBER
};

// The stages run in this order. Only the root object query leaves the name untrimmed, and
// RunNameStage trims it itself.
const NameStage kNameStages[] = {
    {"SELECT SYSTEM_ID, LTRIM(RTRIM(DOCNAME)), DOCNUMBER FROM [OWNER].PROFILE "
     "WHERE DOCNAME LIKE '%  %' "
     "AND APPLICATION = (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER')",
     "UPDATE [OWNER].PROFILE SET DOCNAME = '%1' WHERE SYSTEM_ID = %2", "folder profile(s)", false},
    {"SELECT SYSTEM_ID, LTRIM(RTRIM(DISPLAYNAME)), DOCNUMBER FROM [OWNER].FOLDER_ITEM "
     "WHERE NODE_TYPE = 'F' AND (LIBRARY = 0 OR LIBRARY IS NULL) AND DISPLAYNAME LIKE '%  %'",
     "UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = '%1' WHERE SYSTEM_ID = %2", "folder item(s)", true, true},
    {"SELECT SYSTEM_ID, DISPLAYNAME, DOCNUMBER FROM [OWNER].ROOT_OBJECT WHERE DISPLAYNAME LIKE '%  %'",
     "UPDATE [OWNER].ROOT_OBJECT SET DISPLAYNAME = '%1' WHERE SYSTEM_ID = %2", "root object(s)", true},
};

// One group from DuplicateLinksSql: the folder, the item number, the item's and the folder's
// library names, the trimmed upper-case node type, and how many links the group holds.
struct DuplicateLinkRow {
  int Parent = 0;
  int Docnumber = 0;
  QString ItemLibrary;
  QString NodeType;
  QString ParentLibrary;
  int LinkCount = 0;
};

// Calls MonitorHeartbeat only on every 200th row: done 200 and 400 beat, while 201 to 399 do not.
void KeepResponsive(SharedState& state, int done) {
  if (done % 200 == 0) MonitorHeartbeat(state);
}

// The collapsed name of a row of the stage. A link keeps the cut of its folder's name, which the
// profile stage before has collapsed: a run of blanks in the cut lets more of the name in.
QString CollapsedName(SharedState& state, const NameStage& stage, const QString& name,
                      const QString& docnumber) {
  // Only folder links read their folder's profile name. Any other stage, or a profile that could
  // not be read or was not found, just collapses the blanks.
  if (!stage.LinksToFolders) return CollapseBlanks(name);
  const QueryRows profile = ReadRows(
      state, QStringLiteral("SELECT DOCNAME FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(docnumber), 1);
  if (profile.Failed || profile.Rows.empty()) return CollapseBlanks(name);
  return CollapsedLinkName(name, profile.Rows.front().front(), ColumnUnitsOf(state));
}

// A row kept for changing. Its numbers are held as whole-number text so they go straight into the
// UPDATE.
struct SpacedName {
  QString SystemId;
  QString Name;  // trimmed
  QString Docnumber;
};

// Every row is read before any is changed, and a row whose name trims to nothing is skipped. Each
// UPDATE runs in its own Skippable, and a fault met by the command stops the loop before the next
// row.
void RunNameStage(SharedState& state, const NameStage& stage) {
  std::vector<SpacedName> rows;
  for (const QStringList& row : ReadRows(state, QLatin1String(stage.Query), 3).Rows)
    if (!Trim(row[1]).isEmpty())
      rows.push_back({FormatWhole(Val(row[0])), Trim(row[1]), FormatWhole(Val(row[2]))});
  // A stage with nothing to change writes no status or log and refreshes no views.
  if (rows.empty()) return;
  ShowStatus(state,
             QStringLiteral("Processing %1 %2 that have multiple spaces in library %3")
                 .arg(QString::number(rows.size()), QLatin1String(stage.What), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(rows.size())));
  SetLabel(state, "LabelRead", QString());
  int done = 0;
  for (const SpacedName& row : rows) {
    if (CommandMetFault(state)) break;
    Skippable([&] {
      const QString collapsed = CollapsedName(state, stage, row.Name, row.Docnumber);
      RunChange(state, QString::fromLatin1(stage.Update).arg(FixSQLText(collapsed), row.SystemId));
    });
    SetLabel(state, "LabelRead", FormatWhole(++done));
    KeepResponsive(state, done);
  }
  if (stage.Refresh) RefreshClientViews(state);
}

// Groups the non-folder links whose parent library is `library` by folder, item, both library
// names and node type, and keeps groups of more than one. REMOTE_LIBRARIES is joined twice to name
// each side's library. The order puts each folder's rows together, which RemoveDuplicateLinks
// relies on to sort a folder after its last row.
QString DuplicateLinksSql(const QString& library) {
  return QStringLiteral(
             "SELECT DISTINCT FI.PARENT, FI.DOCNUMBER, RL.LIBRARY_NAME, FI.NODE_TYPE, RP.LIBRARY_NAME, COUNT(*) "
             "FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES RL, [OWNER].REMOTE_LIBRARIES RP "
             "WHERE FI.NODE_TYPE <> 'F' AND FI.LIBRARY = RL.SYSTEM_ID AND FI.PARENT_LIBRARY = RP.SYSTEM_ID "
             "AND FI.PARENT_LIBRARY = %1 "
             "GROUP BY FI.PARENT, FI.DOCNUMBER, RL.LIBRARY_NAME, FI.NODE_TYPE, RP.LIBRARY_NAME "
             "HAVING COUNT(*) > 1 "
             "ORDER BY RP.LIBRARY_NAME, FI.PARENT, RL.LIBRARY_NAME, FI.DOCNUMBER, FI.NODE_TYPE")
      .arg(RemoteLibraryIdSql(library));
}

// The document's links of the row's node type in the row's folder, as the pass's library holds
// them, lowest SYSTEM_ID first. Another node type names another kind of item under the same number.
QString LinksOfRowSql(const DuplicateLinkRow& row) {
  // NODE_TYPE is trimmed and upper-cased here, just as ReadDuplicateRows did to the row's type, so
  // the links match the group they were counted in.
  return QStringLiteral(
             "SELECT SYSTEM_ID FROM [OWNER].FOLDER_ITEM "
             "WHERE DOCNUMBER = %1 AND LIBRARY = %2 "
             "AND PARENT = %3 AND PARENT_LIBRARY = %4 AND UPPER(LTRIM(RTRIM(NODE_TYPE))) = '%5' "
             "ORDER BY SYSTEM_ID")
      .arg(QString::number(row.Docnumber), RemoteLibraryIdSql(row.ItemLibrary), QString::number(row.Parent),
           RemoteLibraryIdSql(row.ParentLibrary), FixSQLText(row.NodeType));
}

// Nothing means no connection or fewer than two links read. Deleted means the delete loop ran,
// whatever each unlink allowed. RowDone means two or more rows were read but fewer than two had a
// non-zero SYSTEM_ID; this ends the row without a second pass.
enum class PassEnd { Nothing, Deleted, RowDone };

// One pass in `library`: every link of the row but the lowest goes, each handing its place in the
// folder's chain on first.
PassEnd RunPass(SharedState& state, const DuplicateLinkRow& row, const QString& library) {
  if (!ConnectLibrary(state, library)) return PassEnd::Nothing;
  ShowStatus(
      state,
      QStringLiteral("Processing item #%1 in library %2").arg(QString::number(row.Docnumber), library));
  WriteLog(state, DashLine());
  const QueryRows read = ReadRows(state, LinksOfRowSql(row), 1);
  if (read.Rows.size() <= 1) return PassEnd::Nothing;
  std::vector<int> ids;
  for (const QStringList& link : read.Rows)
    if (ValAsInt(link[0]) != 0) ids.push_back(ValAsInt(link[0]));
  if (ids.size() < 2) return PassEnd::RowDone;
  // Walks from the highest index down to 1, so ids[0], the lowest SYSTEM_ID, stays. With ids 5, 9
  // and 14 it deletes 14 and then 9.
  for (size_t i = ids.size() - 1; i >= 1; --i) {
    const QString condition = QStringLiteral("SYSTEM_ID = %1").arg(ids[i]);
    // A link still in the chain stays: deleting it would cut the chain there.
    if (UnlinkFromChains(state, condition))
      RunChange(state, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE ") + condition);
  }
  return PassEnd::Deleted;
}

PassEnd RunPasses(SharedState& state, const DuplicateLinkRow& row) {
  PassEnd first = PassEnd::Nothing;
  Skippable([&] { first = RunPass(state, row, row.ParentLibrary); });
  // There is no second pass when the first ended the row, or when both sides name one library,
  // since that pass would read the same links again.
  if (first == PassEnd::RowDone || row.ItemLibrary == row.ParentLibrary) return first;
  PassEnd second = PassEnd::Nothing;
  Skippable([&] { second = RunPass(state, row, row.ItemLibrary); });
  return first == PassEnd::Deleted || second == PassEnd::Deleted ? PassEnd::Deleted : PassEnd::Nothing;
}

// Held means the folder's chain lock was busy and the row was left for a later run. Untouched
// covers a skipped row, a failed lock, and passes that deleted nothing.
enum class RowEnd { Untouched, Deleted, Held };

// The folder is sorted in its own library, whose sort also writes its mirror rows; the same
// number names an unrelated folder in the item's library. The links are read and deleted while this
// workstation holds the folder's chain, so that no other one adds, sorts or unlinks in between.
RowEnd WorkDuplicateRow(SharedState& state, const DuplicateLinkRow& row) {
  // A row with no folder, no item number or a single link has nothing to delete.
  if (row.Parent == 0 || row.Docnumber == 0 || row.LinkCount <= 1) return RowEnd::Untouched;
  // The query excludes node type F, but the type here has been trimmed and upper-cased; a row that
  // still reads as F is only logged.
  if (row.NodeType == QLatin1String("F")) {
    WriteLog(state, QStringLiteral("Notice: Item #%1 in library %2 is Node_Type %3")
                        .arg(QString::number(row.Docnumber), row.ItemLibrary, row.NodeType));
    WriteLog(state, DashLine());
    return RowEnd::Untouched;
  }
  ShowStatus(state,
             QStringLiteral("Item #%1 in library %2 is duplicated %3 time(s) in folder #%4 in library %5")
                 .arg(QString::number(row.Docnumber), row.ItemLibrary, QString::number(row.LinkCount),
                      QString::number(row.Parent), row.ParentLibrary));
  WriteLog(state, EqualsLine());
  // The folder's chain lock lives in its own library: without it the item library's pass would cut
  // links of a chain another workstation may be sorting, so the row waits for a run that reaches it.
  if (!ConnectLibrary(state, row.ParentLibrary)) return RowEnd::Untouched;
  FolderChainLock lock(state, row.Parent, row.ParentLibrary);
  // A lock that failed is no folder held elsewhere: the failure was said.
  const FolderLockOutcome outcome = lock.Take();
  if (!MayWorkUnderLock(outcome, [&] {
        LogWithDash(state, lock.StillHeldWarning(QStringLiteral("its duplicate links are left as they are")));
      }))
    return outcome == FolderLockOutcome::Busy ? RowEnd::Held : RowEnd::Untouched;
  return RunPasses(state, row) == PassEnd::Deleted ? RowEnd::Deleted : RowEnd::Untouched;
}

// Rows with a blank folder column are dropped. remoteCount is the number of distinct item library
// names other than `library`, compared as read before trimming, and it only feeds the question put
// to the user.
std::vector<DuplicateLinkRow> ReadDuplicateRows(SharedState& state, const QString& library,
                                                int& remoteCount) {
  const QueryRows read = ReadRows(state, DuplicateLinksSql(library), 6);
  std::vector<DuplicateLinkRow> rows;
  if (read.Rows.empty()) return rows;
  if (state.Ui)
    state.Ui->SetStatusText(
        QStringLiteral("Retrieving %1 duplicate number row(s) - please wait...").arg(read.Rows.size()));
  MonitorHeartbeat(state);
  QStringList itemLibraries;
  for (const QStringList& r : read.Rows) {
    if (Trim(r[0]).isEmpty()) continue;
    rows.push_back(
        {ValAsInt(r[0]), ValAsInt(r[1]), Trim(r[2]), Trim(r[3].toUpper()), Trim(r[4]), ValAsInt(r[5])});
    if (!itemLibraries.contains(r[2]) && r[2] != library) itemLibraries << r[2];
  }
  remoteCount = static_cast<int>(itemLibraries.size());
  return rows;
}

// Returns false when there are no duplicate rows, the user does not answer Yes, or some folder's
// lock was busy. Otherwise it returns true, including after a stop on a fault.
bool RemoveDuplicateLinks(SharedState& state) {
  SetLabel(state, "LabelTotal", QString());
  SetLabel(state, "LabelRead", QString());
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state, QStringLiteral("Checking for duplicate document numbers within same folder in library ") +
                        library);
  WriteLog(state, DashLine());
  int remoteCount = 0;
  const std::vector<DuplicateLinkRow> rows = ReadDuplicateRows(state, library, remoteCount);
  if (rows.empty()) return false;
  if (ShowMessage(state,
                  QStringLiteral("There are %1 duplicate folder items in library %2 that are in %3 remote "
                                 "libraries - do you want to process them now?")
                      .arg(QString::number(rows.size()), library, QString::number(remoteCount)),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return false;
  ShowStatus(state, QStringLiteral("Processing %1 duplicate document number(s) in library %2")
                        .arg(QString::number(rows.size()), library));
  WriteLog(state, DashLine());
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(rows.size())));
  SetLabel(state, "LabelRead", QString());
  // deletedInFolder gathers over the rows of one folder and is cleared at its last row.
  // heldFolders lists each busy folder once.
  bool deletedInFolder = false;
  QStringList heldFolders;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (CommandMetFault(state)) break;
    const DuplicateLinkRow& row = rows[i];
    Skippable([&] {
      const RowEnd end = WorkDuplicateRow(state, row);
      if (end == RowEnd::Deleted) deletedInFolder = true;
      const QString folder = QStringLiteral("#%1").arg(row.Parent);
      if (end == RowEnd::Held && !heldFolders.contains(folder)) heldFolders << folder;
    });
    // The rows of one folder lie together, so its last row is the one before a change of folder or
    // library. For folders 10, 10 and 12, that is the second row.
    const bool lastOfFolder = i + 1 == rows.size() || rows[i + 1].Parent != row.Parent ||
                              rows[i + 1].ParentLibrary != row.ParentLibrary;
    if (lastOfFolder && deletedInFolder) {
      // The folder is sorted once, after all its rows, and only when one of them ran deletions.
      Skippable([&] { SortFolders(state, row.Parent, row.ParentLibrary, 0); });
      deletedInFolder = false;
    }
    if (lastOfFolder) deletedInFolder = false;
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(i + 1)));
    KeepResponsive(state, static_cast<int>(i + 1));
  }
  if (heldFolders.isEmpty()) return true;
  LogWithDash(state, QStringLiteral("Error: The duplicate links of folder(s) %1 in library %2 were left - "
                                    "another workstation was changing their items; run the command again")
                         .arg(heldFolders.join(QStringLiteral(", ")), library));
  return false;
}

}  // namespace

// Returns RemoveDuplicateLinks' result, or false when `LibraryName` could not be connected. Each
// name stage runs in its own Skippable, and the duplicate step is skipped once the command has met
// a fault.
bool StripSpacesAndDups(SharedState& state, const QString& LibraryName) {
  const QString entryLibrary = ConnectedLibraryName(state);
  bool result = false;
  bool connected = false;
  Skippable([&] { connected = ConnectLibrary(state, LibraryName); });
  if (connected) {
    ShowStatus(state,
               QStringLiteral("Checking for folders and folder item(s) that have multiple spaces in the "
                              "name in library ") +
                   ConnectedLibraryName(state));
    WriteLog(state, DashLine());
    for (const NameStage& stage : kNameStages) Skippable([&] { RunNameStage(state, stage); });
    if (!CommandMetFault(state)) Skippable([&] { result = RemoveDuplicateLinks(state); });
  }
  WriteLog(state, DashLine());
  // The library connected on entry is reconnected whether or not `LibraryName` was. Client views
  // are refreshed and the counters cleared on every path.
  Skippable([&] {
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
  RefreshClientViews(state);
  SetLabel(state, "LabelTotal", QString());
  SetLabel(state, "LabelRead", QString());
  return result;
}

}  // namespace amb
