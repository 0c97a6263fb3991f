// The program's tables told from tables of their names that someone else made, by their columns.
#include "common/sql/OwnTables.h"

#include <QRegularExpression>

#include "common/SharedState.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

QString ColumnsStatement(const SharedState& state, const QString& table) {
  // On Oracle the owner is upper-cased to match the catalogue; on SQL Server the schema is
  // compared as configured. The table name is passed as given, and shape names are already upper
  // case.
  if (IsOracle(state))
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = %1 AND OWNER = %2")
        .arg(QuotedSqlText(table), QuotedSqlText(state.Library.OwnerName.toUpper()));
  return QStringLiteral(
             "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = %1 AND TABLE_SCHEMA = %2")
      .arg(QuotedSqlText(table), QuotedSqlText(state.Library.OwnerName));
}

// The pieces of a parenthesised list, split at the commas outside inner parentheses.
QStringList TopLevelPieces(const QString& list) {
  // Depth counts open parentheses, so "A NUMBER(10, 2), B INT" splits into "A NUMBER(10, 2)" and "
  // B INT" only.
  QStringList pieces;
  int depth = 0;
  QString piece;
  for (const QChar c : list) {
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    if (c == u',' && depth == 0) {
      pieces << piece;
      piece.clear();
      continue;
    }
    piece += c;
  }
  // The text after the last top-level comma is the last piece; an empty list gives one empty
  // piece.
  pieces << piece;
  return pieces;
}

bool IsConstraint(const QString& word) {
  // These first words begin a table constraint rather than a column, so CreatedColumns leaves
  // those pieces out.
  static const QStringList kWords = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                     QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                     QStringLiteral("CHECK")};
  return kWords.contains(word);
}

}  // namespace

OwnTableShape ProxyTableShape() {
  // A fixed shape with no later columns, so the table must have exactly these four columns.
  return {QStringLiteral("TREL_PROXY"),
          {QStringLiteral("PROXY_SOURCE"), QStringLiteral("PROXY_TARGET"), QStringLiteral("PROXY_TYPE"),
           QStringLiteral("ACCESSRIGHTS")},
          {}};
}

OwnTableShape AutobuilderTableShape() {
  return {QStringLiteral("TREL_AUTOBUILDER"),
          {QStringLiteral("SID"), QStringLiteral("RULE_NAME"), QStringLiteral("TABLE_NAME"),
           QStringLiteral("LOCKED_BY"), QStringLiteral("STATUS")},
          {}};
}

QStringList CreatedColumns(const QString& createStatement) {
  const int open = createStatement.indexOf(u'(');
  const int close = createStatement.lastIndexOf(u')');
  // A statement with no parenthesised list, or with its last ")" before the first "(", has no
  // columns.
  if (open < 0 || close <= open) return {};
  static const QRegularExpression firstWord(QStringLiteral("^\\s*(\\w+)"));
  QStringList columns;
  for (const QString& piece : TopLevelPieces(createStatement.mid(open + 1, close - open - 1))) {
    // Each piece is named by its first word. For the order-check table's create statement this
    // gives PARENT_LIBRARY, PARENT, START_NAME and PAST_START.
    const QString word = firstWord.match(piece).captured(1).toUpper();
    // A blank piece has no first word and is skipped, as is any constraint.
    if (!word.isEmpty() && !IsConstraint(word)) columns << word;
  }
  return columns;
}

OwnTableShape ShapeOfCreate(const QString& createStatement) {
  // The word after TABLE names the table, with any owner prefix dropped:
  // "[OWNER].TREL_ORDER_CHECK" gives TREL_ORDER_CHECK.
  static const QRegularExpression name(QStringLiteral("\\bTABLE\\s+(?:\\S+\\.)?(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
  return {name.match(createStatement).captured(1).toUpper(), CreatedColumns(createStatement), {}};
}

std::optional<QStringList> ReadFirstColumn(SharedState& state, const QString& statement) {
  // Results are released on failure as well, and the failure is told apart from an empty answer.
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

std::optional<QStringList> CatalogueColumns(SharedState& state, const QString& table) {
  return ReadFirstColumn(state, ColumnsStatement(state, table));
}

TableMaker ProbeTableMaker(SharedState& state, const OwnTableShape& shape, QStringList* columns) {
  const std::optional<QStringList> found = CatalogueColumns(state, shape.Name);
  // columns receives the found columns whatever the verdict, and an empty list when the catalogue
  // could not be read.
  if (columns) *columns = found.value_or(QStringList());
  if (!found) return TableMaker::Unknown;
  // A table with no columns in the catalogue is taken as no table at all.
  if (found->isEmpty()) return TableMaker::Missing;
  for (const QString& column : *found)
    if (!shape.Columns.contains(column) && !shape.LaterColumns.contains(column)) return TableMaker::Other;
  for (const QString& column : shape.Columns)
    if (!found->contains(column) && !shape.LaterColumns.contains(column)) return TableMaker::Other;
  return TableMaker::Program;
}

bool ProgramTableInLibrary(SharedState& state, const OwnTableShape& shape, int cacheField,
                           bool askMissingAgain) {
  LibraryCacheEntry* entry = CurrentCacheEntry(state);
  // A filled cache field answers without a query: "-1" means the program's table, anything else
  // means not.
  if (entry && !(*entry)[cacheField].isEmpty()) return (*entry)[cacheField] == QLatin1String("-1");
  const TableMaker maker = ProbeTableMaker(state, shape);
  // Unknown is never kept, so the next call asks the catalogue again. Missing is kept, as "0",
  // only when askMissingAgain is false.
  const bool known = maker == TableMaker::Program || maker == TableMaker::Other ||
                     (maker == TableMaker::Missing && !askMissingAgain);
  // Without a cache entry nothing is kept, and each call asks the catalogue.
  if (entry && known)
    (*entry)[cacheField] = maker == TableMaker::Program ? QStringLiteral("-1") : QStringLiteral("0");
  return maker == TableMaker::Program;
}

QString OtherTableText(const QString& library, const QString& table, const QStringList& columns,
                       const QString& what, const QString& withoutIt, const QString& remedy) {
  QString text = QStringLiteral(
                     "Warning: Table %1 in library %2 was not made by Ambrellis (its columns are %3): %4, "
                     "and leaves it and its rows as they are")
                     .arg(table, library, columns.join(QStringLiteral(", ")), what);
  // Without withoutIt, the warning ends after what the command does; otherwise it adds the loss
  // and the remedy, by default re-installing the triggers.
  if (withoutIt.isEmpty()) return text + u'.';
  return text + QStringLiteral(
                    " - without Ambrellis's own %1, %2. To have Ambrellis make its own, rename or drop that "
                    "table, then run %3.")
                    .arg(table, withoutIt,
                         remedy.isEmpty()
                             ? QStringLiteral("\"Re-install Triggers\" (Setup > Initial Setup...)")
                             : remedy);
}

}  // namespace amb
