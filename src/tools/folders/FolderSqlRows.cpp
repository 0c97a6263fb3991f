/*
 * Runs SQL through the shared session and returns its result as text rows or as one number,
 * releasing the result before it returns so that the next statement can run. A statement that did
 * not run or was refused is reported by a flag. FolderLinkRowsSql only builds the join text that
 * callers hand to ReadRows.
 */
#include "tools/folders/FolderSqlRows.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlRunner.h"

namespace amb {

QueryRows ReadRows(SharedState& state, const QString& statement, int columns) {
  QueryRows result;
  result.Failed = !RunSQL(state, statement) || SqlFailed(state);
  // The do-while reads the current row before it moves on, so it is entered only when a row
  // exists.
  if (!result.Failed && state.Session.SQLObject->RowCount() > 0) {
    do {
      QStringList row;
      // SqlValue counts columns from 1 and the row stores them from 0, so column 1 lands in
      // row[0].
      for (int c = 1; c <= columns; ++c) row << SqlValue(state, c);
      result.Rows.push_back(row);
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return result;
}

std::vector<QStringList> NumberedRows(const QueryRows& read) {
  std::vector<QStringList> rows;
  for (const QStringList& row : read.Rows)
    if (!row.isEmpty() && Val(row.front()) != 0) rows.push_back(row);
  return rows;
}

QString FolderLinkRowsSql(const QString& condition) {
  return QStringLiteral(
             "SELECT FI.PARENT, FI.DOCNUMBER, PL.LIBRARY_NAME, RL.LIBRARY_NAME, FI.NODE_TYPE, FI.SYSTEM_ID "
             "FROM [OWNER].FOLDER_ITEM FI "
             "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
             "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
             "LEFT OUTER JOIN [OWNER].PROFILE PR ON PR.DOCNUMBER = FI.DOCNUMBER "
             "WHERE ") +
         condition;
}

double RunCount(SharedState& state, const QString& statement, bool* failed) {
  const bool refused = !RunSQL(state, statement) || SqlFailed(state);
  // A refused statement also yields 0, so only `failed` tells it apart from a real count of 0.
  const double value = refused ? 0 : SqlNumber(state);
  ReleaseSqlResults(state);
  if (failed) *failed = refused;
  return value;
}

}  // namespace amb
