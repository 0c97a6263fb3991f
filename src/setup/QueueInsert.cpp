/*
 * Builds the SQL text that feeds the queue: a condition leaving out profiles already waiting, and
 * an INSERT ... SELECT writing one free row per matching profile that names only the optional
 * columns the library's table has.
 */
#include "setup/QueueInsert.h"

#include "common/SharedState.h"

namespace amb {

QString NotQueuedCondition(const SharedState& state) {
  // A row without a SID must not empty the list: NOT IN a list holding NULL is never true.
  QString rows = QStringLiteral("SELECT DISTINCT SID FROM [OWNER].NEEDS_FOLDERING WHERE SID IS NOT NULL");
  // With a TABLE_NAME column, only rows marked 'PROFILE' or left unmarked count as document rows.
  if (!state.Library.QueueTableNameColumn.isEmpty())
    rows += QStringLiteral(" AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE')");
  return QStringLiteral("DOCNUMBER NOT IN (%1)").arg(rows);
}

QString QueueInsertStatement(const SharedState& state, const QString& condition) {
  QString columns;
  QString values;
  if (!state.Library.QueueTableNameColumn.isEmpty()) {
    columns += QStringLiteral(", TABLE_NAME");
    values += QStringLiteral(", 'PROFILE'");
  }
  if (!state.Library.QueueLockTimeColumn.isEmpty()) {
    columns += QStringLiteral(", LOCK_TIME");
    values += QStringLiteral(", NULL");
  }
  if (!state.Library.QueueMachineNameColumn.isEmpty()) {
    columns += QStringLiteral(", MACHINE_NAME");
    values += QStringLiteral(", ''");
  }
  // Rows start free, with STATUS 0 and LOCKED_BY '', and DOCSTATUS copies PROFILE.STATUS. With all
  // three optional columns, %1 is ", TABLE_NAME, LOCK_TIME, MACHINE_NAME" and %2 is ", 'PROFILE',
  // NULL, ''".
  return QStringLiteral(
             "INSERT INTO [OWNER].NEEDS_FOLDERING (SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS%1) "
             "SELECT DOCNUMBER, 0, '', 0, STATUS%2 FROM [OWNER].PROFILE WHERE %3")
      .arg(columns, values, condition);
}

}  // namespace amb
