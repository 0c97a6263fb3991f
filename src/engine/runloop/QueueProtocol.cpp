#include "engine/runloop/QueueProtocol.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueItem.h"
#include "common/library/QueueTableNames.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

const QString kCountFrom = QStringLiteral("SELECT COUNT(*) FROM ");
const QString kDeleteFrom = QStringLiteral("DELETE FROM ");

// Column 1 of the first row as a whole number; 0 when the statement failed or found nothing.
int Count(SharedState& state, const QString& statement) {
  RunSQL(state, statement);
  const int n = ClampToInt(SqlNumber(state));
  ReleaseSqlResults(state);
  return n;
}

// The rows the statement changed; 0 when it failed.
int Change(SharedState& state, const QString& statement) {
  if (!RunSQL(state, statement) || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return 0;
  }
  const int n = state.Session.SQLObject->RowsAffected();
  ReleaseSqlResults(state);
  return n;
}

// Runs the DELETE twin of a count when the count found rows.
void DeleteWhenCounted(SharedState& state, const QString& countStatement) {
  if (Count(state, countStatement) == 0) return;
  QString deletion = countStatement;
  deletion.replace(0, kCountFrom.size(), kDeleteFrom);
  Change(state, deletion);
}

// " AND " the row's kind, where the queue keeps kinds: a document's row, or one written before the
// column existed.
QString DocumentRowKind(bool typed) {
  return typed ? QStringLiteral(" AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE')")
               : QString();
}

// A free, waiting queue row that a transferred document's row may be.
QString TransferredRowCondition(bool typed) {
  return QStringLiteral("STATUS = %1 AND (LOCKED_BY = '' OR LOCKED_BY IS NULL)").arg(kQueueWaiting) +
         DocumentRowKind(typed);
}

QString Direction(bool descending) {
  return descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

// The server's clock: every workstation's lock times and the stale test read the same one,
// whatever the time zone of each session (Oracle's CURRENT_TIMESTAMP is the session's).
QString DatabaseNow(const SharedState& state) {
  return IsOracle(state) ? QStringLiteral("SYSDATE") : QStringLiteral("GETDATE()");
}

// The profile is looked up per queued row rather than listed whole: the batch lock then walks one
// of the queue's lock indexes (SystemTables.h) and stops after its batch, whatever the size of the
// library and of the queue.
QString LockCondition(const SharedState& state, bool folderItems) {
  const QString m = MachineLiteral(state);
  const QString waiting = QStringLiteral(
                              "(STATUS = %2 OR STATUS IS NULL) "
                              "AND (LOCKED_BY = '' OR LOCKED_BY IS NULL OR LOCKED_BY = '%1') AND ")
                              .arg(m, QString::number(kQueueWaiting));
  const QString fileable =
      QStringLiteral(
          "(TABLE_NAME = 'PROFILE' AND EXISTS (SELECT 1 FROM [OWNER].PROFILE P WHERE P.DOCNUMBER = NEEDS_FOLDERING.SID AND P.STATUS = %1))")
          .arg(kDocumentAvailable);
  if (folderItems) return waiting + QStringLiteral("(TABLE_NAME = 'FOLDER_ITEM' OR ") + fileable + u')';
  return waiting + fileable;
}

// Without a batch lock the station does nothing at all, so its failure is logged as an error.
void LogLockFailure(SharedState& state) {
  const QString reason = state.Session.SQLObject ? state.Session.SQLObject->ErrorText() : QString();
  LogWithDash(state, QStringLiteral("Error: Unable to lock Needs_Foldering rows to %1 (%2)")
                         .arg(StationName(state), reason));
}

// The batch read goes a page at a time: the platform holds a page's rows, never the whole queue's.
constexpr int kReadPage = 1000;

// One page of this workstation's rows of one kind (`kind` a condition on TABLE_NAME, empty for a
// queue without the column), past `from` in the chosen direction (from the start when none).
QString LockedPage(const SharedState& state, const QString& kind, bool descending, std::optional<int> from) {
  const bool oracle = IsOracle(state);
  const QString page = QString::number(kReadPage);
  QString statement = QStringLiteral("SELECT DISTINCT ");
  if (!oracle) statement += QStringLiteral("TOP %1 ").arg(page);
  statement +=
      kind.isEmpty() ? QStringLiteral("SID, '', LOCKED_BY") : QStringLiteral("SID, TABLE_NAME, LOCKED_BY");
  statement +=
      QStringLiteral(" FROM [OWNER].NEEDS_FOLDERING WHERE LOCKED_BY = '%1'").arg(MachineLiteral(state));
  if (!kind.isEmpty()) statement += QStringLiteral(" AND ") + kind;
  if (from)
    statement +=
        (descending ? QStringLiteral(" AND SID < ") : QStringLiteral(" AND SID > ")) + QString::number(*from);
  statement += QStringLiteral(" ORDER BY SID ") + Direction(descending);
  if (oracle) return QStringLiteral("SELECT * FROM (%1) WHERE ROWNUM <= %2").arg(statement, page);
  return statement;
}

struct PageRow {
  int Sid = 0;
  QueueItemKind Kind = QueueItemKind::Document;
  QString Holder;
};

// One kind's rows, page after page, taken into `rows`. A page that ends amid the rows of one SID
// (rows that differ in their holder's spelling, or in a kind's spelling) leaves that SID to the next
// page, so that no row of it is passed by. False when a page failed.
bool ReadKind(SharedState& state, const QString& kind, bool descending, LockedRows& rows) {
  std::optional<int> from;
  for (;;) {
    RunSQL(state, LockedPage(state, kind, descending, from));
    const bool read = state.Session.SQLObject && !SqlFailed(state);
    const int count = read ? state.Session.SQLObject->RowCount() : 0;
    std::vector<PageRow> page;
    page.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      if (i > 0 && SqlNextRow(state) == 0) break;
      page.push_back({ClampToInt(SqlNumber(state, 1)), KindOfTable(SqlValue(state, 2)), SqlValue(state, 3)});
    }
    ReleaseSqlResults(state);
    if (!read) return false;
    const bool full = count >= kReadPage;
    size_t end = page.size();
    if (full)
      while (end > 0 && page[end - 1].Sid == page.back().Sid) --end;
    // A page of one SID's rows alone is taken whole.
    if (end == 0) end = page.size();
    for (size_t i = 0; i < end; ++i) {
      const PageRow& row = page[i];
      ++rows.Read;
      if (row.Sid == 0) continue;
      if (HeldByThisStation(state, row.Holder))
        rows.Taken.push_back({row.Sid, row.Kind});
      else
        rows.Skipped.emplace_back(row.Sid, row.Holder);
    }
    if (!full) return true;
    // The rows of the SID left to the next page are read from it on; a page taken whole goes past.
    from = end < page.size() ? page[end].Sid + (descending ? 1 : -1) : page.back().Sid;
  }
}

}  // namespace

void RemoveTransferredItems(SharedState& state, const QString& library, bool processFolderItems) {
  ShowStatus(
      state,
      QStringLiteral("Removing transfered items (if any) from Needs_Foldering table in library ") + library);
  WriteLog(state, DashLine());
  const bool typed = !state.Library.QueueTableNameColumn.isEmpty();

  // Counted from the queue's free rows, each of the holder's two spellings sought apart in the index
  // by holder, which holds everything the count asks of a row (asked in one condition, the engine keeps
  // every free row it passes until the count ends; asked for the row's status too, it may take the
  // whole queue for its way in), and each row's profile looked up by its number: the count reads
  // neither the library's profiles nor a backlog another station holds. A free row counts whatever its
  // status; the deletion, made only when there is one, takes the waiting rows alone.
  const QString kind = DocumentRowKind(typed);
  const QString transferred =
      QStringLiteral(
          "SELECT COUNT(*) "
          "FROM (SELECT SID FROM [OWNER].NEEDS_FOLDERING WHERE LOCKED_BY = ''%1 UNION ALL SELECT SID FROM [OWNER].NEEDS_FOLDERING WHERE LOCKED_BY IS NULL%1) W "
          "WHERE EXISTS (SELECT 1 FROM [OWNER].PROFILE P WHERE P.DOCNUMBER = W.SID AND P.STATUS = %2)")
          .arg(kind, QString::number(kDocumentTransferred));
  if (Count(state, transferred) != 0)
    Change(state,
           QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING "
                          "WHERE %1 AND SID IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE STATUS = %2)")
               .arg(TransferredRowCondition(typed), QString::number(kDocumentTransferred)));
  if (!typed) return;

  // Rows written before the column existed become document rows, so the batch lock can take them.
  const QString untyped = QStringLiteral(
                              "WHERE (LOCKED_BY = '' OR LOCKED_BY IS NULL) AND STATUS = %1 "
                              "AND SID IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE STATUS = %2) "
                              "AND (TABLE_NAME = '' OR TABLE_NAME IS NULL)")
                              .arg(QString::number(kQueueWaiting), QString::number(kDocumentAvailable));
  if (Count(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].NEEDS_FOLDERING ") + untyped) != 0)
    Change(state, QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET TABLE_NAME = 'PROFILE' ") + untyped);

  if (processFolderItems && !IsGarrodenClient(state))
    DeleteWhenCounted(
        state,
        QStringLiteral("SELECT COUNT(*) FROM [OWNER].NEEDS_FOLDERING "
                       "WHERE (LOCKED_BY = '' OR LOCKED_BY IS NULL) AND STATUS = %1 "
                       "AND TABLE_NAME = 'FOLDER_ITEM' "
                       "AND SID NOT IN (SELECT SYSTEM_ID FROM [OWNER].FOLDER_ITEM WHERE HAS_PROPS = 'G')")
            .arg(kQueueWaiting));
}

void CleanUpClientFolderItems(SharedState& state) {
  Change(
      state,
      QStringLiteral(
          "DELETE FROM [OWNER].NEEDS_FOLDERING "
          "WHERE TABLE_NAME = 'FOLDER_ITEM' "
          "AND SID IN (SELECT SYSTEM_ID FROM [OWNER].FOLDER_ITEM WHERE HAS_PROPS = 'X' OR PARENT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE UPPER(DOCNAME) LIKE '_GENERAL'))"));
}

// This station's rows and the waiting ones, counted apart, so that each part is sought through the
// index by holder and a backlog that another station holds is not read: asked in one condition, the
// engine takes the item kind that both share for its way in, and reads every queued document.
int CountWaitingWork(SharedState& state, bool processFolderItems) {
  const QString kind = processFolderItems ? QString() : QStringLiteral("TABLE_NAME = 'PROFILE' AND ");
  return Count(
      state,
      QStringLiteral(
          "SELECT COUNT(*) "
          "FROM (SELECT SID FROM [OWNER].NEEDS_FOLDERING WHERE %1LOCKED_BY IN ('%2', '') UNION ALL SELECT SID FROM [OWNER].NEEDS_FOLDERING WHERE %1LOCKED_BY IS NULL) W")
          .arg(kind, MachineLiteral(state)));
}

void ReleaseStaleLocks(SharedState& state) {
  const QString m = MachineLiteral(state);
  if (Count(
          state,
          QStringLiteral(
              "SELECT COUNT(*) FROM  [OWNER].NEEDS_FOLDERING  WHERE (LOCKED_BY = '%1' OR LOCKED_BY IS NULL)")
              .arg(m)) == 0)
    return;
  QString statement =
      QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET STATUS = %1, LOCKED_BY = ''").arg(kQueueWaiting);
  if (!state.Library.QueueLockTimeColumn.isEmpty()) statement += QStringLiteral(", LOCK_TIME = NULL");
  if (!state.Library.QueueMachineNameColumn.isEmpty()) statement += QStringLiteral(", MACHINE_NAME = ''");
  statement += QStringLiteral(" WHERE (LOCKED_BY = '%1' OR LOCKED_BY = '' OR LOCKED_BY IS NULL)").arg(m);
  Change(state, statement);
}

int CountDuplicateItems(SharedState& state) {
  RunSQL(state, QStringLiteral(
                    "SELECT SID, COUNT(*) FROM [OWNER].NEEDS_FOLDERING GROUP BY SID HAVING COUNT(*) > 1"));
  const int n = state.Session.SQLObject && !SqlFailed(state) ? state.Session.SQLObject->RowCount() : 0;
  ReleaseSqlResults(state);
  return n;
}

int LockBatch(SharedState& state, const BatchOptions& options) {
  const bool oracle = IsOracle(state);
  QString head = QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET STATUS = %1, LOCKED_BY = '%2'")
                     .arg(QString::number(kQueueLocked), MachineLiteral(state));
  if (!state.Library.QueueLockTimeColumn.isEmpty())
    head += QStringLiteral(", LOCK_TIME = ") + DatabaseNow(state);
  const QString condition = LockCondition(state, options.FolderItems);
  const QString b = FormatWhole(options.BatchSize);

  QString statement;
  if (options.BatchSize <= 0) {
    statement = head + QStringLiteral(" WHERE ") + condition;
  } else if (oracle) {
    statement = head + QStringLiteral(" WHERE ") + condition + QStringLiteral(" AND ROWNUM <= ") + b;
  } else {
    // The chosen rows are joined on SID and the outer statement repeats the condition: matched on SID
    // alone it would also take rows that another workstation holds, and every queued twin of a chosen
    // SID whatever its state. Joined, the batch drives the update, not the whole queue.
    statement = head + QStringLiteral(" FROM (SELECT TOP ") + b +
                QStringLiteral(" SID FROM [OWNER].NEEDS_FOLDERING WHERE ") + condition +
                QStringLiteral(" ORDER BY RETRY_COUNT ASC, TABLE_NAME, SID ") +
                Direction(options.Descending) +
                QStringLiteral(") AS T1 WHERE [OWNER].NEEDS_FOLDERING.SID = T1.SID AND ") + condition;
  }
  if (!RunSQL(state, statement)) return 0;
  if (SqlFailed(state)) {
    LogLockFailure(state);
    ReleaseSqlResults(state);
    return 0;
  }
  const int locked = state.Session.SQLObject->RowsAffected();
  ReleaseSqlResults(state);
  return locked;
}

int CountLockedItems(SharedState& state) {
  return Count(state, QStringLiteral("SELECT COUNT(DISTINCT SID) FROM [OWNER].NEEDS_FOLDERING "
                                     "WHERE LOCKED_BY = '%1' AND STATUS = %2")
                          .arg(MachineLiteral(state), QString::number(kQueueLocked)));
}

LockedRows ReadLockedRows(SharedState& state, bool descending, int expected) {
  LockedRows rows;
  rows.Taken.reserve(static_cast<size_t>(std::max(expected, 0)));
  const bool typed = !state.Library.QueueTableNameColumn.isEmpty();
  // Each kind is read through the holder index in SID order; rows of no known kind, which no batch
  // lock takes, are read last among the documents.
  const QStringList kinds =
      typed ? QStringList{QStringLiteral("TABLE_NAME = 'FOLDER_ITEM'"),
                          QStringLiteral("TABLE_NAME = 'PROFILE'"),
                          QStringLiteral(
                              "(TABLE_NAME IS NULL OR TABLE_NAME NOT IN ('FOLDER_ITEM', 'PROFILE'))")}
            : QStringList{QString()};
  for (const QString& kind : kinds)
    if (!ReadKind(state, kind, descending, rows)) return {};
  return rows;
}

void LogSkippedRows(SharedState& state, const LockedRows& rows) {
  for (const auto& [sid, holder] : rows.Skipped)
    WriteLog(state, QStringLiteral("Skipping document #%1 locked to %2").arg(QString::number(sid), holder));
}

bool WarnWhenStationNameShortened(SharedState& state) {
  const QString station = StationName(state);
  if (station == Trim(state.Program.MachineName)) return false;
  LogWithDash(state,
              QStringLiteral("Warning: The machine name %1 is longer than the %2 bytes the queue holds (a "
                             "letter beyond plain ASCII takes 2 to 4); Needs_Foldering rows are locked to %3")
                  .arg(Trim(state.Program.MachineName), QString::number(kStationNameWidth), station));
  return true;
}

OwnerCheck CheckRowOwner(SharedState& state, const QueueItem& item) {
  RunSQL(state, QStringLiteral("SELECT LOCKED_BY, STATUS FROM [OWNER].NEEDS_FOLDERING WHERE ") +
                    QueueItemCondition(state, item.Sid, item.Kind()));
  const int count = state.Session.SQLObject && !SqlFailed(state) ? state.Session.SQLObject->RowCount() : 0;
  OwnerCheck check;
  bool mine = false;
  for (int i = 0; i < count && !mine; ++i) {
    if (i > 0 && SqlNextRow(state) == 0) break;
    const QString holder = Trim(SqlValue(state, 1));
    if (HeldByThisStation(state, holder)) {
      mine = ClampToInt(SqlNumber(state, 2)) == -1;
    } else if (!holder.isEmpty() && check.Holder.isEmpty()) {
      check.Holder = holder;
    }
  }
  ReleaseSqlResults(state);
  if (mine) {
    check.Owner = RowOwner::ThisStation;
  } else if (!check.Holder.isEmpty()) {
    check.Owner = RowOwner::OtherStation;
  } else {
    check.Owner = count > 0 ? RowOwner::NoOne : RowOwner::Gone;
  }
  return check;
}

FolderItemRow ReadFolderItem(SharedState& state, int sid) {
  FolderItemRow item;
  RunSQL(state,
         QStringLiteral("SELECT FI.DOCNUMBER, FI.PARENT, PL.LIBRARY_NAME, RL.LIBRARY_NAME, FI.HAS_PROPS "
                        "FROM [OWNER].FOLDER_ITEM FI "
                        "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
                        "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
                        "WHERE FI.SYSTEM_ID = %1")
             .arg(sid));
  item.Docnumber = ClampToInt(SqlNumber(state, 1));
  item.Parent = ClampToInt(SqlNumber(state, 2));
  item.ParentLibrary = SqlValue(state, 3);
  item.ItemLibrary = SqlValue(state, 4);
  item.HasProps = SqlValue(state, 5);
  ReleaseSqlResults(state);
  return item;
}

void RefreshBatchLocks(SharedState& state) {
  if (state.Library.QueueLockTimeColumn.isEmpty()) return;
  Change(state, QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET LOCK_TIME = %1 "
                               "WHERE LOCKED_BY = '%2' AND STATUS = %3")
                    .arg(DatabaseNow(state), MachineLiteral(state), QString::number(kQueueLocked)));
}

void ReleaseBatch(SharedState& state) {
  QString statement =
      QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET LOCKED_BY = '', STATUS = %1").arg(kQueueWaiting);
  if (!state.Library.QueueLockTimeColumn.isEmpty()) statement += QStringLiteral(", LOCK_TIME = NULL");
  statement += QStringLiteral(" WHERE LOCKED_BY = '%1'").arg(MachineLiteral(state));
  // Rows still held here were not filed (a batch cut short, like documents claimed and left): they
  // wait for a later run, and the run's closing line counts them.
  state.Run.LeftQueuedCount += Change(state, statement);
}

}  // namespace amb
