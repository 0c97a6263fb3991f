#include "setup/QueueTableColumns.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

QString ColumnsStatement(const SharedState& state, const QString& table) {
  if (IsOracle(state))
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = %1 AND OWNER = %2")
        .arg(QuotedSqlText(table), QuotedSqlText(state.Library.OwnerName.toUpper()));
  return QStringLiteral(
             "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = %1 AND TABLE_SCHEMA = %2")
      .arg(QuotedSqlText(table), QuotedSqlText(state.Library.OwnerName));
}

// Column 1 of every row, upper-cased; none when the statement failed.
std::optional<QStringList> ReadNames(SharedState& state, const QString& statement) {
  if (!RunSQL(state, statement) || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  QStringList names;
  if (SqlRowCount(state) > 0) {
    do {
      names << SqlValue(state).trimmed().toUpper();
    } while (SqlNextRow(state));
  }
  ReleaseSqlResults(state);
  return names;
}

}  // namespace

std::optional<QStringList> QueueTableColumns(SharedState& state) {
  return CatalogueColumns(state, QStringLiteral("NEEDS_FOLDERING"));
}

std::optional<QStringList> CatalogueColumns(SharedState& state, const QString& table) {
  return ReadNames(state, ColumnsStatement(state, table));
}

bool RegisteredAsItStands(SharedState& state, const QString& table) {
  const std::optional<QStringList> columns = CatalogueColumns(state, table);
  const std::optional<QStringList> tables =
      ReadNames(state, QStringLiteral("SELECT TABLE_NAME FROM [OWNER].DOCSTABLE WHERE TABLE_NAME = %1")
                           .arg(QuotedSqlText(table)));
  std::optional<QStringList> registered = ReadNames(
      state,
      QStringLiteral("SELECT COLNAME FROM [OWNER].DOCSCOLUMN WHERE TBNAME = %1").arg(QuotedSqlText(table)));
  if (!columns || columns->isEmpty() || !tables || tables->size() != 1 || !registered) return false;
  QStringList expected = *columns;
  expected.sort();
  registered->sort();
  return *registered == expected;
}

}  // namespace amb
