/*
 * Reads column names from the database catalogue and compares them with a table's DOCSTABLE and
 * DOCSCOLUMN rows.
 */
#include "setup/QueueTableColumns.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/OwnTables.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

std::optional<QStringList> QueueTableColumns(SharedState& state) {
  return CatalogueColumns(state, QStringLiteral("NEEDS_FOLDERING"));
}

bool RegisteredAsItStands(SharedState& state, const QString& table) {
  const std::optional<QStringList> columns = CatalogueColumns(state, table);
  const std::optional<QStringList> tables =
      ReadFirstColumn(state, QStringLiteral("SELECT TABLE_NAME FROM [OWNER].DOCSTABLE WHERE TABLE_NAME = %1")
                                 .arg(QuotedSqlText(table)));
  std::optional<QStringList> registered = ReadFirstColumn(
      state,
      QStringLiteral("SELECT COLNAME FROM [OWNER].DOCSCOLUMN WHERE TBNAME = %1").arg(QuotedSqlText(table)));
  // Two DOCSTABLE rows, or none, fail the check, as does a table that shows no columns.
  if (!columns || columns->isEmpty() || !tables || tables->size() != 1 || !registered) return false;
  // Both lists are sorted and compared whole and case-sensitively, so a duplicate DOCSCOLUMN row
  // fails: table {SID, STATUS} against rows {SID, SID, STATUS} gives false.
  QStringList expected = *columns;
  expected.sort();
  registered->sort();
  return *registered == expected;
}

}  // namespace amb
