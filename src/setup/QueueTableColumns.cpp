#include "setup/QueueTableColumns.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRewrites.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

QString ColumnsStatement(const SharedState& state) {
  if (IsOracleEngine(state.Library.DatabaseEngine))
    return QStringLiteral(
               "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'NEEDS_FOLDERING' AND OWNER = %1")
        .arg(QuotedSqlText(state.Library.OwnerName.toUpper()));
  return QStringLiteral(
             "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'NEEDS_FOLDERING' AND "
             "TABLE_SCHEMA = %1")
      .arg(QuotedSqlText(state.Library.OwnerName));
}

}  // namespace

std::optional<QStringList> QueueTableColumns(SharedState& state) {
  if (!RunSQL(state, ColumnsStatement(state)) || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  QStringList columns;
  if (SqlRowCount(state) > 0) {
    do {
      columns << SqlValue(state).trimmed().toUpper();
    } while (SqlNextRow(state));
  }
  ReleaseSqlResults(state);
  return columns;
}

}  // namespace amb
