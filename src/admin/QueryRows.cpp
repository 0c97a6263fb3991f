/*
 * The two statement runners the administration code is built on. ForEachRow pairs RunSQL with one
 * callback per row and always releases the result. RowsChanged turns RunChange's failure flag into
 * a -1 count.
 */
#include "admin/QueryRows.h"

#include "common/SharedState.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

void ForEachRow(SharedState& state, const QString& statement, const std::function<void()>& row) {
  RunSQL(state, statement);
  // The callback runs only when the SQL object exists, the query did not fail and at least one row
  // came back. Each later call comes after SqlNextRow moves to the next row, and the loop stops
  // when it returns 0.
  if (state.Session.SQLObject && !SqlFailed(state) && state.Session.SQLObject->RowCount() > 0) {
    do {
      row();
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
}

int RowsChanged(SharedState& state, const QString& statement) {
  bool failed = false;
  const int changed = RunChange(state, statement, &failed);
  return failed ? -1 : changed;
}

}  // namespace amb
