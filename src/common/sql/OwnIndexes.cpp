// The program's indexes told from indexes of their names that someone else made, by their definition.
#include "common/sql/OwnIndexes.h"

#include <QRegularExpression>

#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

// Stands for a key that is an expression. SameKeys matches it to any column the engine names
// SYS_NC...$, because the catalogue lists no expression text.
const QString kAnyKey = QStringLiteral("*");

QString CatalogueStatement(const SharedState& state, const QString& name) {
  // Oracle keeps unquoted names in upper case, so the owner and index name are upper-cased.
  // UNIQUENESS reads UNIQUE or NONUNIQUE, and the columns come in key order.
  if (IsOracle(state))
    return QStringLiteral(
               "SELECT I.TABLE_NAME, I.UNIQUENESS, C.COLUMN_NAME FROM ALL_INDEXES I, ALL_IND_COLUMNS C "
               "WHERE I.OWNER = %1 AND I.INDEX_NAME = %2 "
               "AND C.INDEX_OWNER = I.OWNER AND C.INDEX_NAME = I.INDEX_NAME "
               "ORDER BY C.COLUMN_POSITION")
        .arg(QuotedSqlText(state.Library.OwnerName.toUpper()), QuotedSqlText(name.toUpper()));
  // On SQL Server, included columns are left out so that only key columns count. Rows are ordered
  // by table and then key position, which CatalogueIndexes relies on to group them. is_unique
  // reads 1 or 0.
  return QStringLiteral(
             "SELECT T.name, I.is_unique, C.name "
             "FROM sys.indexes I, sys.tables T, sys.schemas S, sys.index_columns IC, sys.columns C "
             "WHERE I.name = %1 AND S.name = %2 "
             "AND T.object_id = I.object_id AND S.schema_id = T.schema_id "
             "AND IC.object_id = I.object_id AND IC.index_id = I.index_id "
             "AND IC.is_included_column = 0 "
             "AND C.object_id = IC.object_id AND C.column_id = IC.column_id "
             "ORDER BY T.name, IC.key_ordinal")
      .arg(QuotedSqlText(name), QuotedSqlText(state.Library.OwnerName));
}

// A key as the catalogue names it: a bare name in upper case, an expression as any key.
QString KeyName(QString key) {
  // The lazy match removes each comment on its own, so text that lies between two comments is
  // kept.
  static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"));
  key = key.remove(comment).trimmed();
  // Any parenthesis marks an expression such as UPPER(NAME), which becomes the any-key marker.
  if (key.contains(u'(')) return kAnyKey;
  // Quoting brackets and double quotes are removed, so [Parent] and "Parent" both give PARENT.
  key.remove(u'[').remove(u']').remove(u'"');
  return key.trimmed().toUpper();
}

// An expression's key is named by the column the engine makes for it ("SYS_NC00012$").
bool SameKeys(const QStringList& own, const QStringList& found) {
  if (own.size() != found.size()) return false;
  for (int i = 0; i < own.size(); ++i) {
    const bool made = found[i].startsWith(QLatin1String("SYS_NC")) && found[i].endsWith(u'$');
    // A marker key matches only an engine-made column, and a named key only the same name. For
    // example, own PARENT, * against found PARENT, SYS_NC00012$ agrees.
    if (own[i] == kAnyKey ? !made : own[i] != found[i]) return false;
  }
  return true;
}

bool SameIndex(const IndexShape& own, const IndexShape& found) {
  // Index names are not compared, because the catalogue rows were already fetched by this name.
  return own.Table.compare(found.Table, Qt::CaseInsensitive) == 0 && own.Unique == found.Unique &&
         SameKeys(own.Columns, found.Columns);
}

}  // namespace

IndexShape ShapeOfIndex(const QString& createStatement) {
  static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"));
  QString text = createStatement;
  text.remove(comment);
  static const QRegularExpression head(
      QStringLiteral(
          "^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(?:\\S+\\.)?(\\w+)\\s+ON\\s+(?:\\S+\\.)?(\\w+)\\s*\\("),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = head.match(text);
  // A statement the pattern cannot read gives an empty shape, with no name, table or columns.
  if (!match.hasMatch()) return {};
  // Capture 1 is the optional UNIQUE, capture 2 the index name and capture 3 the table, each
  // without any owner prefix.
  IndexShape shape{match.captured(2).toUpper(), match.captured(3).toUpper(), {}, match.capturedLength(1) > 0};
  // The match ends on the key list's opening parenthesis; close is the statement's last closing
  // one.
  const int open = match.capturedEnd(0) - 1;
  const int close = text.lastIndexOf(u')');
  int depth = 0;
  QString key;
  for (int i = open + 1; i < close; ++i) {
    const QChar c = text[i];
    // Depth keeps commas inside an expression's own parentheses from splitting a key.
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    if (c == u',' && depth == 0) {
      shape.Columns << KeyName(key);
      key.clear();
      continue;
    }
    key += c;
  }
  // The text after the last comma is the final key.
  shape.Columns << KeyName(key);
  return shape;
}

std::optional<std::vector<IndexShape>> CatalogueIndexes(SharedState& state, const QString& name) {
  // Results are released on failure too, before the catalogue is reported as unreadable.
  if (!RunSQL(state, CatalogueStatement(state, name)) || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  std::vector<IndexShape> found;
  if (SqlRowCount(state) > 0) {
    do {
      const QString table = SqlValue(state, 1).trimmed().toUpper();
      // A new shape starts whenever the table changes, so each table's rows add its columns in key
      // order.
      if (found.empty() || found.back().Table != table) {
        // Uniqueness reads UNIQUE on Oracle and 1 on SQL Server. Every shape takes its name from
        // the argument, upper-cased.
        const QString unique = SqlValue(state, 2).trimmed().toUpper();
        found.push_back(
            {name.toUpper(), table, {}, unique == QLatin1String("UNIQUE") || unique == QLatin1String("1")});
      }
      found.back().Columns << SqlValue(state, 3).trimmed().toUpper();
    } while (SqlNextRow(state));
  }
  ReleaseSqlResults(state);
  return found;
}

TableMaker ProbeIndexMaker(SharedState& state, const IndexShape& shape, IndexShape* other) {
  const std::optional<std::vector<IndexShape>> found = CatalogueIndexes(state, shape.Name);
  if (!found) return TableMaker::Unknown;
  if (found->empty()) return TableMaker::Missing;
  // Any one matching index of the name makes it the program's, since SQL Server may list several
  // on different tables.
  for (const IndexShape& index : *found)
    if (SameIndex(shape, index)) return TableMaker::Program;
  // Only the first definition found goes to other, for use in the warning text.
  if (other) *other = found->front();
  return TableMaker::Other;
}

TableMaker IndexMakerOf(SharedState& state, const QString& createStatement, IndexShape* other) {
  return ProbeIndexMaker(state, ShapeOfIndex(createStatement), other);
}

QString IndexDefinitionText(const IndexShape& index) {
  return QStringLiteral("%1 on %2 (%3)")
      .arg(index.Unique ? QStringLiteral("a unique index") : QStringLiteral("an index"), index.Table,
           index.Columns.join(QStringLiteral(", ")));
}

QString OtherIndexText(const QString& library, const IndexShape& found, const QString& what,
                       const QString& withoutIt) {
  QString text = QStringLiteral(
                     "Warning: Index %1 in library %2 was not made by Ambrellis (it is %3): %4, and leaves "
                     "it as it is")
                     .arg(found.Name, library, IndexDefinitionText(found), what);
  // Without withoutIt, the warning ends after what the command does instead; otherwise it goes on
  // to name the loss and the remedy.
  if (withoutIt.isEmpty()) return text + u'.';
  return text + QStringLiteral(
                    " - without Ambrellis's own %1, %2. To have Ambrellis make its own, rename or drop that "
                    "index, then run \"Re-install Triggers\" (Setup > Initial Setup...).")
                    .arg(found.Name, withoutIt);
}

}  // namespace amb
