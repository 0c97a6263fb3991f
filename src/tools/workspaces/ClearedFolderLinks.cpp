#include "tools/workspaces/ClearedFolderLinks.h"

#include <algorithm>
#include <set>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueItem.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "filing/FolderChain.h"
#include "platform/dm/DmSession.h"
#include "tools/folders/ChainUnlink.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/RegistryDataSql.h"
#include "tools/workspaces/WorkspaceItemRemoval.h"

namespace amb {

namespace {

struct WorkspaceEntry {
  QString UserId;
  QString WorkspaceName;
  QString LinkId;
  QString LinkName;
  QString NodeId;  // "-1" when the item could not be identified
};

std::set<int> RemovedNumbers(const LibraryClearRun& run) {
  std::set<int> numbers;
  for (const ClearedFolder& folder : run.Folders)
    if (folder.Removed) numbers.insert(folder.Number);
  return numbers;
}

// The numbers among `candidates` that the cleared library no longer holds: folders an earlier run
// removed before it could take their links away. A read that fails takes none as gone.
std::set<int> GoneFromClearedLibrary(SharedState& state, const LibraryClearRun& run,
                                     const std::set<int>& candidates) {
  std::set<int> gone;
  if (candidates.empty()) return gone;
  const QString here = ConnectedLibraryName(state);
  Skippable([&] {
    if (!ConnectLibrary(state, run.ClearedLibrary)) return;
    const std::vector<int> list(candidates.begin(), candidates.end());
    for (size_t from = 0; from < list.size(); from += 500) {
      const size_t to = std::min(list.size(), from + 500);
      QStringList numbers;
      for (size_t i = from; i < to; ++i) numbers << QString::number(list[i]);
      const QueryRows read =
          ReadRows(state,
                   QStringLiteral("SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE DOCNUMBER IN (%1)")
                       .arg(numbers.join(u", ")),
                   1);
      if (read.Failed) continue;
      std::set<int> present;
      for (const QStringList& row : read.Rows) present.insert(static_cast<int>(Val(row[0])));
      for (size_t i = from; i < to; ++i)
        if (!present.count(list[i])) gone.insert(list[i]);
    }
  });
  Skippable([&] { ConnectLibrary(state, here); });
  return gone;
}

void RemoveFolderItems(SharedState& state, const LibraryClearRun& run, const std::set<int>& removed,
                       const QString& library) {
  // A removed folder may be filed in this library without holding anything here: its number is
  // looked for as an item too, so that no link to it is left behind.
  // Numbers not removed by this run are checked against the cleared library, so that a run after a
  // stopped one still takes away what that one left.
  std::vector<int> found;
  std::set<int> unknown;
  for (const char* query :
       {"SELECT DISTINCT PARENT FROM [OWNER].FOLDER_ITEM WHERE PARENT_LIBRARY = ",
        "SELECT DISTINCT DOCNUMBER FROM [OWNER].FOLDER_ITEM WHERE NODE_TYPE = 'F' AND LIBRARY = "})
    for (const QStringList& row :
         NumberedRows(ReadRows(state, QLatin1String(query) + RemoteLibraryIdSql(run.ClearedLibrary), 1))) {
      const int number = static_cast<int>(Val(row[0]));
      if (std::find(found.begin(), found.end(), number) != found.end()) continue;
      found.push_back(number);
      if (!removed.count(number)) unknown.insert(number);
    }
  const std::set<int> gone = GoneFromClearedLibrary(state, run, unknown);
  std::vector<int> parents;
  for (int number : found)
    if (removed.count(number) || gone.count(number)) parents.push_back(number);
  if (parents.empty()) {
    LogWithDash(state, QStringLiteral("No folder items to remove from library ") + library);
    return;
  }
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  state.Run.FilingSeconds = 0;
  state.Run.FolderSeconds = 0;
  SetLabel(state, "LabelTotal", QString::number(parents.size()));
  SetLabel(state, "LabelErrors", QStringLiteral("0"));
  LogWithDash(state, QStringLiteral("Removing folder items from %1 parent folder(s) in library %2")
                         .arg(QString::number(parents.size()), library));
  for (size_t i = 0; i < parents.size(); ++i) {
    RunChange(state, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE PARENT = %1 AND PARENT_LIBRARY = ")
                             .arg(parents[i]) +
                         RemoteLibraryIdSql(run.ClearedLibrary));
    // These links file the removed folder into folders (and workspaces) of this library: their
    // chains close while this workstation holds them. A chain held elsewhere keeps its link, whole,
    // for the next run.
    RemoveFromChains(state, QStringLiteral("DOCNUMBER = %1 AND LIBRARY = ").arg(parents[i]) +
                                RemoteLibraryIdSql(run.ClearedLibrary));
    SetLabel(state, "LabelRead", QString::number(i + 1));
  }
}

QString FirstValue(SharedState& state, const QString& sql) {
  const QueryRows read = ReadRows(state, sql, 1);
  return read.Rows.empty() ? QString() : read.Rows.front()[0];
}

// Fills the entry's fields; false (after its warning) at the first lookup that fails.
bool IdentifyEntry(SharedState& state, WorkspaceEntry& entry) {
  const double workspace = Val(FirstValue(
      state, QStringLiteral("SELECT ENTITYID FROM [OWNER].REGISTRY WHERE SYSTEM_ID = ") + entry.NodeId));
  if (workspace == 0) {
    WriteLog(state, QStringLiteral("Warning: Unable to identify the Workspace System_ID for this item"));
    return false;
  }
  entry.WorkspaceName = FirstValue(
      state, QStringLiteral("SELECT DATA FROM [OWNER].REGISTRY WHERE ENTITYID = %1 AND NAME = 'NAME'")
                 .arg(FormatWhole(workspace)));
  if (entry.WorkspaceName.isEmpty()) {
    WriteLog(state, QStringLiteral("Warning: Unable to identify the Workspace Name for this item"));
    return false;
  }
  const double user = Val(FirstValue(
      state, QStringLiteral("SELECT ENTITYID FROM [OWNER].REGISTRY "
                            "WHERE SYSTEM_ID = (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE SYSTEM_ID = %1)")
                 .arg(FormatWhole(workspace))));
  if (user == 0) {
    WriteLog(state, QStringLiteral("Warning: Unable to identify the User's System_ID for this item"));
    return false;
  }
  entry.UserId = FirstValue(
      state, QStringLiteral("SELECT USER_ID FROM [OWNER].PEOPLE WHERE SYSTEM_ID = ") + FormatWhole(user));
  if (entry.UserId.isEmpty()) {
    WriteLog(state, QStringLiteral("Warning: Unable to identify the User ID for this item"));
    return false;
  }
  const QueryRows links =
      ReadRows(state,
               QStringLiteral("SELECT UPPER(NAME), DATA FROM [OWNER].REGISTRY WHERE ENTITYID = ") +
                   entry.NodeId + QStringLiteral(" AND UPPER(NAME) IN ('LINKID', 'LINKNAME')"),
               2);
  for (const QStringList& row : links.Rows) {
    if (row[0] == QLatin1String("LINKID")) entry.LinkId = row[1];
    if (row[0] == QLatin1String("LINKNAME")) entry.LinkName = row[1];
  }
  if (entry.LinkId.isEmpty() || entry.LinkName.isEmpty()) {
    WriteLog(state, QStringLiteral("Warning: Unable to identify the Folder # or Folder Name for this item"));
    return false;
  }
  return true;
}

std::vector<WorkspaceEntry> ReadWorkspaceEntries(SharedState& state, const LibraryClearRun& run,
                                                 const QString& library) {
  const QueryRows read =
      ReadRows(state,
               QStringLiteral("SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'LIBRARY' AND DATA") +
                   DataIs(state, run.ClearedLibrary),
               1);
  std::vector<WorkspaceEntry> entries;
  if (read.Rows.empty()) {
    LogWithDash(state, QStringLiteral("No workspace items to remove from library ") + library);
    return entries;
  }
  for (const QStringList& row : NumberedRows(read)) entries.push_back({{}, {}, {}, {}, row[0]});
  return entries;
}

void ProgressReset(SharedState& state, size_t total) {
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  SetLabel(state, "LabelTotal", QString::number(total));
  state.Run.FilingSeconds = 0;
  state.Run.FolderSeconds = 0;
}

bool IsRemoved(const std::set<int>& removed, const QString& linkId) {
  bool number = false;
  const int value = linkId.trimmed().toInt(&number);
  return number && removed.count(value) && QString::number(value) == linkId.trimmed();
}

// The folders that identified items link, other than this run's removed ones; quick searches and
// other kinds of item are left out.
std::set<int> UnknownFolderLinks(SharedState& state, const std::vector<WorkspaceEntry>& entries,
                                 const std::set<int>& removed) {
  std::set<int> unknown;
  for (const WorkspaceEntry& entry : entries) {
    if (entry.NodeId == QLatin1String("-1") || IsRemoved(removed, entry.LinkId)) continue;
    bool number = false;
    const int value = entry.LinkId.trimmed().toInt(&number);
    if (!number || value == 0) continue;
    const QString type = FirstValue(
        state,
        QStringLiteral("SELECT DATA FROM [OWNER].REGISTRY WHERE ENTITYID = %1 AND UPPER(NAME) = 'TYPE'")
            .arg(entry.NodeId));
    if (Trim(type).toUpper() == QLatin1String("FOLDER")) unknown.insert(value);
  }
  return unknown;
}

void RemoveWorkspaceItems(SharedState& state, const LibraryClearRun& run, const std::set<int>& removed,
                          const QString& library, int errorCount) {
  std::vector<WorkspaceEntry> entries = ReadWorkspaceEntries(state, run, library);
  if (entries.empty()) return;
  ProgressReset(state, entries.size());
  LogWithDash(state, QStringLiteral("Checking %1 workspace item(s) in library %2")
                         .arg(QString::number(entries.size()), library));
  for (size_t i = 0; i < entries.size(); ++i) {
    bool known = false;
    Skippable([&] { known = IdentifyEntry(state, entries[i]); });
    if (!known) entries[i].NodeId = QStringLiteral("-1");
    WriteLog(state, DashLine());
    SetLabel(state, "LabelRead", QString::number(i + 1));
    SetLabel(state, "LabelErrors", QString::number(errorCount));
  }
  const std::set<int> gone = GoneFromClearedLibrary(state, run, UnknownFolderLinks(state, entries, removed));
  ProgressReset(state, entries.size());
  LogWithDash(state, QStringLiteral("There are up to %1 workspace item(s) to remove in library %2")
                         .arg(QString::number(entries.size()), library));
  for (size_t i = 0; i < entries.size(); ++i) {
    const WorkspaceEntry& entry = entries[i];
    if (entry.NodeId == QLatin1String("-1")) continue;
    if (IsRemoved(removed, entry.LinkId) || IsRemoved(gone, entry.LinkId)) {
      WorkspaceItemRemoval request;
      request.User_ID = entry.UserId;
      request.Workspace_Name = entry.WorkspaceName;
      request.Workspace_Item = entry.LinkName;
      request.LinkID = entry.LinkId.trimmed().toInt();
      request.Item_Library = run.ClearedLibrary;
      // The node found here is the item: looked up again by its link in the user's primary
      // library, another library's item of the same number could go in its place.
      request.ItemNode = entry.NodeId.toInt();
      request.SortAfter = false;
      Skippable([&] { RemoveFromWorkspace(state, request); });
    } else {
      LogWithDash(
          state,
          QStringLiteral("Skipping workspace item \"%1\" for user %2").arg(entry.LinkName, entry.UserId));
    }
    SetLabel(state, "LabelRead", QString::number(i + 1));
  }
}

// Row `place` (SYSTEM_ID, NEXT, ISFIRST, PARENT_LIBRARY) files folder `number` of the cleared
// library in folder `parent` here. In one statement it hands its place in the chain on (its
// predecessor takes its NEXT, its successor its first place) and is parked under the folder it files,
// off every chain; then it is deleted. A run stopped between the two leaves every chain whole, and
// the parked row goes with the links filed in that folder.
bool TakeOffChain(SharedState& state, int parent, const QStringList& place, const QString& cleared,
                  int number) {
  const QString row = FormatWhole(Val(place[0]));
  const QString next = FormatWhole(Val(place[1]));
  const QString nextColumn = NextColumn(state);
  const bool first = Trim(place[2]).toUpper() == QLatin1String("Y") && next != QLatin1String("0");
  const QString successor = QStringLiteral(" WHEN SYSTEM_ID = %1 THEN ").arg(next);
  const QString sql =
      QStringLiteral(
          "UPDATE [OWNER].FOLDER_ITEM SET %1 = CASE WHEN SYSTEM_ID = %2 THEN 0%3 ELSE %4 END, "
          "ISFIRST = CASE WHEN SYSTEM_ID = %2 THEN 'N'%5 ELSE ISFIRST END, "
          "PARENT = CASE WHEN SYSTEM_ID = %2 THEN %6 ELSE PARENT END, "
          "PARENT_LIBRARY = CASE WHEN SYSTEM_ID = %2 THEN %7 ELSE PARENT_LIBRARY END ")
          .arg(nextColumn, row, first ? successor + nextColumn : QString(), next,
               first ? successor + QStringLiteral("'Y'") : QString(), QString::number(number), cleared) +
      QStringLiteral("WHERE SYSTEM_ID = %1 OR (PARENT = %2 AND PARENT_LIBRARY = %3 AND %4 = %1)")
          .arg(row, QString::number(parent), FormatWhole(Val(place[3])), nextColumn) +
      (first ? QStringLiteral(" OR SYSTEM_ID = ") + next : QString());
  bool failed = false;
  RunChange(state, sql, &failed);
  if (failed) return false;
  RunChange(state, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE SYSTEM_ID = ") + row, &failed);
  return !failed;
}

// In the connected library, the rows that file folder `number` of the cleared library in the
// library's folders. Each folder's chain is held while its row hands its place on and goes, so that
// no station files into that folder on a read of the chain this removal makes stale.
bool RemoveFilingsOf(SharedState& state, const QString& cleared, int number, const QString& library) {
  const QString filing = QStringLiteral("DOCNUMBER = %1 AND LIBRARY = ").arg(number) + cleared;
  const QueryRows parents =
      ReadRows(state, QStringLiteral("SELECT DISTINCT PARENT FROM [OWNER].FOLDER_ITEM WHERE ") + filing, 1);
  if (parents.Failed) return false;
  for (const QStringList& row : NumberedRows(parents)) {
    const int parent = ValAsInt(row[0]);
    FolderChainLock lock(state, parent, library);
    if (!MayWorkUnderLock(lock.Take(), [&] {
          LogWithDash(state,
                      lock.StillHeldWarning(QStringLiteral("the folder filed there stays for the next run")));
        }))
      return false;
    const QueryRows rows = ReadRows(
        state,
        QStringLiteral("SELECT SYSTEM_ID, %1, ISFIRST, PARENT_LIBRARY FROM [OWNER].FOLDER_ITEM WHERE ")
                .arg(NextColumn(state)) +
            filing + QStringLiteral(" AND PARENT = %1").arg(parent),
        4);
    if (rows.Failed) return false;
    for (const QStringList& place : NumberedRows(rows))
      if (!TakeOffChain(state, parent, place, cleared, number)) return false;
  }
  return true;
}

// In the connected library, the folder items filed in folder `number` of the cleared library and
// those that file it here. In the cleared library itself the folder's filings go with its profile:
// taken away first, they would leave it reached by nothing until its delete.
bool RemoveFolderItemsTo(SharedState& state, const LibraryClearRun& run, int number, const QString& library) {
  const QString cleared = RemoteLibraryIdSql(run.ClearedLibrary);
  bool failed = false;
  RunChange(
      state,
      QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE PARENT = %1 AND PARENT_LIBRARY = ").arg(number) +
          cleared,
      &failed);
  if (failed) return false;
  return SameLibrary(library, run.ClearedLibrary) || RemoveFilingsOf(state, cleared, number, library);
}

// An item that could not be identified because another station removed it meanwhile is no link.
bool NodeIsGone(SharedState& state, const QString& node) {
  bool failed = false;
  const double left = RunCount(
      state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].REGISTRY WHERE SYSTEM_ID = ") + node, &failed);
  return !failed && left == 0;
}

// In the connected library, the workspace items that open folder `number` of the cleared library.
bool RemoveWorkspaceItemsTo(SharedState& state, const LibraryClearRun& run, int number,
                            const QString& library) {
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'LIBRARY' AND DATA") +
          DataIs(state, run.ClearedLibrary) +
          QStringLiteral(
              " AND ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE UPPER(NAME) = 'LINKID' AND DATA") +
          DataIs(state, QString::number(number)) + u')',
      1);
  if (read.Failed) return false;
  bool removedAll = true;
  for (const QStringList& row : NumberedRows(read)) {
    WorkspaceEntry entry{{}, {}, {}, {}, row[0]};
    bool known = false;
    Skippable([&] { known = IdentifyEntry(state, entry); });
    bool removed = false;
    if (known) {
      WorkspaceItemRemoval request;
      request.User_ID = entry.UserId;
      request.Workspace_Name = entry.WorkspaceName;
      request.Workspace_Item = entry.LinkName;
      request.LinkID = number;
      request.Item_Library = run.ClearedLibrary;
      request.ItemNode = entry.NodeId.toInt();
      request.SortAfter = false;
      Skippable([&] { removed = RemoveFromWorkspace(state, request); });
    }
    if (removed || (!known && NodeIsGone(state, entry.NodeId))) continue;
    removedAll = false;
    LogWithDash(state, QStringLiteral("Error: Workspace item #%1 in library %2 that opens folder #%3 could "
                                      "not be removed")
                           .arg(entry.NodeId, library, QString::number(number)));
  }
  return removedAll;
}

}  // namespace

bool RemoveLinksToClearedFolder(SharedState& state, const LibraryClearRun& run, int number) {
  const int failedBefore = state.Run.FailedStatements;
  const dm::DmLibrariesPtr libraries = state.Session.LibsObject;
  bool removedAll = libraries != nullptr;
  for (int i = 1; removedAll && i <= libraries->Count(); ++i) {
    bool done = false;
    Skippable([&] {
      const dm::DmLibraryPtr item = libraries->Item(i);
      if (!item || !ConnectLibrary(state, item->Name())) return;
      done = RemoveFolderItemsTo(state, run, number, item->Name()) &&
             RemoveWorkspaceItemsTo(state, run, number, item->Name());
    });
    removedAll = done;
  }
  bool reconnected = false;
  Skippable([&] { reconnected = ConnectLibrary(state, run.ClearedLibrary); });
  return removedAll && reconnected && state.Run.FailedStatements == failedBefore;
}

void RemoveClearedFolderLinks(SharedState& state, const LibraryClearRun& run) {
  const std::set<int> removed = RemovedNumbers(run);
  const dm::DmLibrariesPtr libraries = state.Session.LibsObject;
  if (!libraries) return;
  for (int i = 1; i <= libraries->Count(); ++i) {
    const dm::DmLibraryPtr item = libraries->Item(i);
    if (!item) continue;
    const QString library = item->Name();
    ShowStatus(state,
               QStringLiteral("Checking library %1 for remaining workspace and folder item pointers to "
                              "folders in library %2")
                   .arg(library, run.ClearedLibrary));
    WriteLog(state, DashLine());
    if (!ConnectLibrary(state, library)) continue;
    Skippable([&] { ReleaseLeftFolderLocks(state, kChainLockName); });
    Skippable([&] { RemoveFolderItems(state, run, removed, library); });
    Skippable([&] { RemoveWorkspaceItems(state, run, removed, library, run.ErrorCount); });
  }
}

}  // namespace amb
