#include "admin/RowSwap.h"

#include "common/SharedState.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// The rows the statement changed, or -1 when it failed.
int Changed(SharedState& state, const QString& statement) {
  if (!RunSQL(state, statement) || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return -1;
  }
  const int n = state.Session.SQLObject->RowsAffected();
  ReleaseSqlResults(state);
  return n;
}

}  // namespace

bool ReplaceRows(SharedState& state, const RowSwap& swap) {
  if (Changed(state, swap.ClearAside) < 0) return false;
  for (const QString& insert : swap.InsertAside) {
    if (Changed(state, insert) == 1) continue;
    Changed(state, swap.ClearAside);
    return false;
  }
  if (Changed(state, swap.SwapIn) < 0) {
    Changed(state, swap.ClearAside);
    return false;
  }
  // Rows left aside are no live rows; the next save of the same item removes them.
  Changed(state, swap.DropOld);
  return true;
}

}  // namespace amb
