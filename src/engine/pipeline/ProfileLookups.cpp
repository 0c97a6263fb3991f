/*
 * Runs the single-value SQL reads on the connected library that criteria and templates share. One
 * reads a column by a whole-number key. Another reads a column's foreign table and multi-value
 * flag from DOCSCOLUMN, through a per-library cache. The third reads the keyword codes a document
 * holds in a multi-value column. Each read releases its SQL results before it returns.
 */
#include "engine/pipeline/ProfileLookups.h"

#include <QStringBuilder>
#include <QStringList>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/VisibleText.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSession.h"

namespace amb {

LinkValue ReadLinkValue(SharedState& state, const QString& column, const QString& table,
                        const QString& keyColumn, const QString& keyValue) {
  // The names and the key are pasted into the statement without quotes, so they are checked before
  // any SQL is sent.
  if (!IsPlainName(column) || !IsPlainName(table) || !IsPlainName(keyColumn) || !IsWholeNumber(keyValue))
    return {QString(), QString(), true};
  RunSQL(state, u"SELECT " % column % u" FROM [OWNER]." % table % u" WHERE " % keyColumn % u" = " % keyValue);
  LinkValue link;
  link.Failed = SqlFailed(state);
  if (!link.Failed) {
    link.Stored = SqlValue(state);
    link.Value = Trim(link.Stored);
  }
  ReleaseSqlResults(state);
  return link;
}

ColumnFacts FindForeignColumn(SharedState& state, const QString& table, const QString& column) {
  const QString library = ConnectedLibraryName(state);
  if (const ForeignColumn* cached = state.Caches.ForeignColumns.Find(library, column))
    return {*cached, false};
  RunSQL(state, QStringLiteral("SELECT FTBNAME, MULTI_VALUE FROM [OWNER].DOCSCOLUMN "
                               "WHERE TBNAME = '%1' AND COLNAME = '%2'")
                    .arg(FixSQLText(table), FixSQLText(column)));
  ColumnFacts facts;
  facts.Learned = true;
  facts.Facts.HoldingTable = table;
  facts.Facts.ForeignTable = Trim(SqlValue(state, 1));
  facts.Facts.MultiValue = SqlValue(state, 2);
  ReleaseSqlResults(state);
  state.Caches.ForeignColumns.Add(library, column, facts.Facts);
  return facts;
}

QString MultiValueList(SharedState& state, const QString& column, int Docnumber) {
  const QString keywordTable = RunForValue(
      state,
      QStringLiteral("SELECT FTBNAME FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'PROFILE' AND COLNAME = '%1'")
          .arg(FixSQLText(column)));
  if (keywordTable.isEmpty()) return {};
  const QString codeColumn = RunForValue(
      state, QStringLiteral("SELECT COLNAME FROM [OWNER].DOCSCOLUMN WHERE TBNAME = '%1' AND CMSKEY = 'C'")
                 .arg(FixSQLText(keywordTable)));
  if (codeColumn.isEmpty() || !IsPlainName(codeColumn) || !IsPlainName(Trim(keywordTable))) return {};
  // Example: for column X and document 12, the statement selects the code column of the
  // keyword-table rows that KEYWORDIX links, under role 'X', to the profile row of document 12.
  RunSQL(
      state,
      QStringLiteral(
          "SELECT %1 FROM [OWNER].%2 "
          "WHERE SYSTEM_ID IN (SELECT KEYWORD_FK FROM [OWNER].KEYWORDIX WHERE KEYWORD_ROLE = '%3' AND PROFILE_FK = (SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = %4))")
          .arg(codeColumn, Trim(keywordTable), FixSQLText(column), QString::number(Docnumber)));
  QStringList values;
  if (!SqlFailed(state)) {
    do {
      const QString value = Trim(SqlValue(state));
      // Codes with nothing visible are dropped, so rows "A", " ", "B" give "A;B".
      if (!NothingVisible(value)) values << value;
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return values.join(u';');
}

}  // namespace amb
