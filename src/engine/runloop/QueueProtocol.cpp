#include "engine/runloop/QueueProtocol.h"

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

}  // namespace

void RemoveTransferredItems(SharedState& state, const QString& library, bool processFolderItems) {
  ShowStatus(
      state,
      QStringLiteral("Removing transfered items (if any) from Needs_Foldering table in library ") + library);
  WriteLog(state, DashLine());
  const bool typed = !state.Library.QueueTableNameColumn.isEmpty();

  QString transferred = QStringLiteral(
                            "SELECT COUNT(*) FROM [OWNER].NEEDS_FOLDERING WHERE STATUS = %1 "
                            "AND (LOCKED_BY = '' OR LOCKED_BY IS NULL) "
                            "AND SID IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE STATUS = %2)")
                            .arg(QString::number(kQueueWaiting), QString::number(kDocumentTransferred));
  if (typed)
    transferred += QStringLiteral(" AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE')");
  DeleteWhenCounted(state, transferred);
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
  return Count(
      state, QStringLiteral("SELECT COUNT(DISTINCT SID) FROM [OWNER].NEEDS_FOLDERING WHERE LOCKED_BY = '%1' "
                            "AND STATUS = %2")
                 .arg(MachineLiteral(state), QString::number(kQueueLocked)));
}

std::vector<QueueItem> ReadLockedRows(SharedState& state, bool descending) {
  const QString m = MachineLiteral(state);
  const QString statement =
      state.Library.QueueTableNameColumn.isEmpty()
          ? QStringLiteral(
                "SELECT DISTINCT SID, '', LOCKED_BY FROM [OWNER].NEEDS_FOLDERING WHERE LOCKED_BY = '%1' "
                "ORDER BY SID ")
                .arg(m)
          : QStringLiteral(
                "SELECT DISTINCT SID, TABLE_NAME, LOCKED_BY FROM [OWNER].NEEDS_FOLDERING "
                "WHERE LOCKED_BY = '%1' ORDER BY TABLE_NAME, SID ")
                .arg(m);
  RunSQL(state, statement + Direction(descending));
  std::vector<QueueItem> rows;
  const int count = state.Session.SQLObject && !SqlFailed(state) ? state.Session.SQLObject->RowCount() : 0;
  if (count > 0) {
    rows.reserve(static_cast<size_t>(count));
    // A batch of the whole queue holds a row for every document: the rows share the texts they
    // have alike (a table name, this station's name) rather than hold a copy each.
    const auto shared = [&rows](QString text, QString QueueItem::*field) {
      return !rows.empty() && rows.back().*field == text ? rows.back().*field : text;
    };
    do {
      QueueItem row;
      row.Sid = ClampToInt(SqlNumber(state, 1));
      row.Table = shared(SqlValue(state, 2).toUpper(), &QueueItem::Table);
      row.LockedBy = shared(SqlValue(state, 3), &QueueItem::LockedBy);
      rows.push_back(std::move(row));
    } while (static_cast<int>(rows.size()) < count && SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return rows;
}

std::vector<QueueItem> TakeOwnRows(SharedState& state, const std::vector<QueueItem>& rows) {
  std::vector<QueueItem> taken;
  taken.reserve(rows.size());
  for (const QueueItem& row : rows) {
    if (row.Sid == 0) continue;
    if (HeldByThisStation(state, row.LockedBy)) {
      taken.push_back(row);
    } else {
      WriteLog(
          state,
          QStringLiteral("Skipping document #%1 locked to %2").arg(QString::number(row.Sid), row.LockedBy));
    }
  }
  return taken;
}

bool WarnWhenStationNameShortened(SharedState& state) {
  const QString station = StationName(state);
  if (station == Trim(state.Program.MachineName)) return false;
  LogWithDash(state,
              QStringLiteral("Warning: The machine name %1 is longer than %2 characters; Needs_Foldering "
                             "rows are locked to %3")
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
  Change(state, QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET LOCK_TIME = %1 WHERE LOCKED_BY = '%2' "
                               "AND STATUS = %3")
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
