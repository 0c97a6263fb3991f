// CREATE TABLE / INDEX, ALTER TABLE and DROP in either dialect. New tables and columns are put
// under the schema owner; in SQL Server mode their text columns compare without regard to case
// and trailing blanks, and in both modes a declared length is enforced as the engines do.
#include <QSet>

#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SqlFunctions.h"
#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim::detail {

namespace {

// Only these types receive the collation and the length check in DecorateColumn.
bool IsTextType(const QString& upper) {
  static const QSet<QString> types = {
      QStringLiteral("VARCHAR"), QStringLiteral("NVARCHAR"), QStringLiteral("CHAR"),
      QStringLiteral("NCHAR"),   QStringLiteral("VARCHAR2"), QStringLiteral("NVARCHAR2"),
      QStringLiteral("TEXT"),    QStringLiteral("NTEXT"),    QStringLiteral("CLOB"),
      QStringLiteral("NCLOB"),   QStringLiteral("LONG")};
  return types.contains(upper);
}

// The column types each engine knows; a statement with another type fails there as here.
bool IsEngineType(const QString& upper, const DialectContext& context) {
  static const QSet<QString> sqlServer = {QStringLiteral("INT"),       QStringLiteral("INTEGER"),
                                          QStringLiteral("BIGINT"),    QStringLiteral("SMALLINT"),
                                          QStringLiteral("TINYINT"),   QStringLiteral("BIT"),
                                          QStringLiteral("DECIMAL"),   QStringLiteral("NUMERIC"),
                                          QStringLiteral("FLOAT"),     QStringLiteral("REAL"),
                                          QStringLiteral("MONEY"),     QStringLiteral("DATETIME"),
                                          QStringLiteral("DATETIME2"), QStringLiteral("SMALLDATETIME"),
                                          QStringLiteral("DATE"),      QStringLiteral("TIME"),
                                          QStringLiteral("CHAR"),      QStringLiteral("VARCHAR"),
                                          QStringLiteral("NCHAR"),     QStringLiteral("NVARCHAR"),
                                          QStringLiteral("TEXT"),      QStringLiteral("NTEXT"),
                                          QStringLiteral("BINARY"),    QStringLiteral("VARBINARY"),
                                          QStringLiteral("IMAGE"),     QStringLiteral("UNIQUEIDENTIFIER")};
  static const QSet<QString> oracle = {
      QStringLiteral("NUMBER"),    QStringLiteral("INTEGER"), QStringLiteral("INT"),
      QStringLiteral("SMALLINT"),  QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC"),
      QStringLiteral("FLOAT"),     QStringLiteral("REAL"),    QStringLiteral("DATE"),
      QStringLiteral("TIMESTAMP"), QStringLiteral("CHAR"),    QStringLiteral("VARCHAR"),
      QStringLiteral("VARCHAR2"),  QStringLiteral("NCHAR"),   QStringLiteral("NVARCHAR2"),
      QStringLiteral("CLOB"),      QStringLiteral("NCLOB"),   QStringLiteral("BLOB"),
      QStringLiteral("LONG"),      QStringLiteral("RAW")};
  // Names are looked up in upper case. In SQL Server mode a type from the other dialect, such as
  // VARCHAR2, is reported through ForeignDialect.
  return (IsOracle(context) ? oracle : sqlServer).contains(upper);
}

// The name at p, qualified with the owner when it is written without one. Returns the position
// of its last part.
int QualifyName(TokenEditor& ed, int p, const DialectContext& context) {
  // When a dot follows, the name already carries an owner, and its last part is at p + 2.
  if (ed.IsKind(p + 1, TokenKind::Dot)) return p + 2;
  // The quoted owner and a dot go in front of the text at p, and p is returned. Callers therefore
  // read the token after the name at p + 1, as they would have before.
  ed.Prepend(p, QuoteName(context.Owner) + u'.');
  return p;
}

// Adds the collation and the length check to one column definition [a, b]; returns a failure for
// forms the simulator does not run.
Outcome DecorateColumn(TokenEditor& ed, int a, int b, const DialectContext& context) {
  // An entry that starts with one of these words is a table constraint, not a column, and is left
  // as written.
  static const char* const tableConstraints[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN",
                                                 "CHECK",      "INDEX",   "KEY"};
  for (const char* w : tableConstraints)
    if (ed.IsWord(a, w)) return std::nullopt;
  // A column needs a name followed by at least a type.
  if (!ed.At(a).IsName() || a + 1 > b)
    return SyntaxError(QStringLiteral("Incorrect syntax in a column definition."));
  // IDENTITY or GENERATED anywhere in the definition rejects it.
  for (int p = a; p <= b; ++p)
    if (ed.IsWord(p, "IDENTITY") || ed.IsWord(p, "GENERATED"))
      return Unsupported(QStringLiteral("identity columns"));
  const Token& type = ed.At(a + 1);
  if (type.Kind != TokenKind::Word)
    return SyntaxError(QStringLiteral("Incorrect syntax in a column definition."));
  if (!IsEngineType(type.Upper, context))
    return ForeignDialect(context, QStringLiteral("the column type %1 is not known").arg(type.Text));
  // typeEnd becomes the closing bracket when a size follows. VARCHAR(20) gives length 20.
  // VARCHAR(MAX) has no number, so length stays 0 and no check is added.
  int typeEnd = a + 1;
  int length = 0;
  if (ed.IsKind(a + 2, TokenKind::LeftParen)) {
    typeEnd = ed.Match(a + 2);
    if (ed.IsKind(a + 3, TokenKind::Number)) length = ed.At(a + 3).Text.toInt();
  }
  // Types that are not text, including DECIMAL(10,2) whose 10 was read above, are left as written.
  if (!IsTextType(type.Upper)) return std::nullopt;
  // Only SQL Server mode adds the DMCI collation; Oracle mode keeps the engine's own comparison.
  if (!IsOracle(context)) ed.Append(typeEnd, QStringLiteral(" COLLATE DMCI"));
  // For NAME VARCHAR(20), a check named from dmsim_len_ and NAME is added. It compares the
  // engine's column-length function of NAME against 20.
  if (length > 0) {
    const QString column = ed.At(a).NameText();
    ed.Append(
        typeEnd,
        QStringLiteral(" CONSTRAINT %1 CHECK (%2(%3) <= %4)")
            .arg(QuoteName(QStringLiteral("dmsim_len_") + column),
                 QLatin1String(ColumnLengthFunction(IsOracle(context) ? Engine::Oracle : Engine::SqlServer)),
                 QuoteName(column), QString::number(length)));
  }
  return std::nullopt;
}

Outcome CreateTable(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out) {
  const int name = 2;
  // The table name is expected at token 2, right after CREATE TABLE.
  if (!ed.At(name).IsName()) return SyntaxError(QStringLiteral("Incorrect syntax near 'TABLE'."));
  const int nameEnd = QualifyName(ed, name, context);
  const int open = nameEnd + 1;
  if (!ed.IsKind(open, TokenKind::LeftParen))
    return Unsupported(QStringLiteral("CREATE TABLE without a column list"));
  const int close = ed.Match(open);
  // Tokens after the column list are allowed only when they start an ON or TABLESPACE clause.
  if (close < last) {
    // A filegroup (SQL Server) or tablespace (Oracle) clause places the table; it is dropped.
    if (ed.IsWord(close + 1, "ON") || ed.IsWord(close + 1, "TABLESPACE"))
      ed.EraseRange(close + 1, last);
    else
      return Unsupported(QStringLiteral("CREATE TABLE options after the column list"));
  }
  // Columns are split at commas one level inside the list's brackets. The first failing column
  // returns before any statement is added.
  for (const auto& [a, b] : SplitAtCommas(ed, open + 1, close - 1, ed.Depth(open) + 1))
    if (auto failure = DecorateColumn(ed, a, b, context)) return failure;
  // The whole edited text becomes one statement.
  out.Statements.push_back(ed.Text().trimmed());
  return std::nullopt;
}

Outcome CreateIndex(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out) {
  int p = 1;
  // UNIQUE may come before the clustering word, which is then at token 2.
  if (ed.IsWord(p, "UNIQUE")) ++p;
  if (ed.IsWord(p, "CLUSTERED") || ed.IsWord(p, "NONCLUSTERED")) {
    // Oracle has no clustering word. In SQL Server mode the word is erased and the scan moves past
    // it.
    if (IsOracle(context)) return ForeignDialect(context, ed.At(p).Text);
    ed.Erase(p++);
  }
  if (!ed.IsWord(p, "INDEX") || !ed.At(p + 1).IsName())
    return SyntaxError(QStringLiteral("Incorrect syntax near 'INDEX'."));
  const int indexName = p + 1;
  // The index name receives the owner.
  const int indexEnd = QualifyName(ed, indexName, context);
  if (!ed.IsWord(indexEnd + 1, "ON") || !ed.At(indexEnd + 2).IsName())
    return SyntaxError(QStringLiteral("Incorrect syntax near 'ON'."));
  const int table = indexEnd + 2;
  // SQLite names the schema on the index, never on its table.
  if (ed.IsKind(table + 1, TokenKind::Dot)) ed.EraseRange(table, table + 1);
  const int tableEnd = ed.IsKind(table + 1, TokenKind::Dot) ? table + 2 : table;
  // The column list has to end at the statement's last token.
  if (!ed.IsKind(tableEnd + 1, TokenKind::LeftParen) || ed.Match(tableEnd + 1) != last)
    return Unsupported(QStringLiteral("CREATE INDEX options after the column list"));
  // Oracle indexes an expression (UPPER(NAME)); SQL Server indexes columns only.
  if (!IsOracle(context))
    for (int k = tableEnd + 2; k < last; ++k)
      if (ed.IsKind(k, TokenKind::LeftParen))
        return SyntaxError(QStringLiteral("Incorrect syntax near '('."));
  out.Statements.push_back(ed.Text().trimmed());
  return std::nullopt;
}

}  // namespace

Outcome TranslateCreate(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out) {
  out.What = TranslatedStatement::Kind::Run;
  // The statement is dispatched on token 1, the word after CREATE.
  if (ed.IsWord(1, "TABLE")) return CreateTable(ed, last, context, out);
  if (ed.IsWord(1, "INDEX") || ed.IsWord(1, "UNIQUE") || ed.IsWord(1, "CLUSTERED") ||
      ed.IsWord(1, "NONCLUSTERED"))
    return CreateIndex(ed, last, context, out);
  // CREATE OR REPLACE TRIGGER has TRIGGER at token 3.
  if (ed.IsWord(1, "TRIGGER") || (ed.IsWord(1, "OR") && ed.IsWord(3, "TRIGGER")))
    return Unsupported(QStringLiteral("CREATE TRIGGER"));
  return Unsupported(QStringLiteral("CREATE ") + ed.At(1).Text);
}

Outcome TranslateAlter(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out) {
  out.What = TranslatedStatement::Kind::Run;
  // Only ALTER TABLE with a name is handled; any other ALTER is unsupported.
  if (!ed.IsWord(1, "TABLE") || !ed.At(2).IsName())
    return Unsupported(QStringLiteral("ALTER ") + ed.At(1).Text);
  const int nameEnd = QualifyName(ed, 2, context);
  // The table text is read after qualifying, so it carries the owner; it is reused for each ADD
  // statement built below.
  const QString table = ed.Source(2, nameEnd).trimmed();
  int action = nameEnd + 1;
  // DROP COLUMN is passed on as written, with only the owner added.
  if (ed.IsWord(action, "DROP") && ed.IsWord(action + 1, "COLUMN")) {
    out.Statements.push_back(ed.Text().trimmed());
    return std::nullopt;
  }
  if (!ed.IsWord(action, "ADD")) return Unsupported(QStringLiteral("ALTER TABLE ... ") + ed.At(action).Text);
  int from = action + 1;
  if (ed.IsWord(from, "COLUMN")) ++from;
  int to = last;
  int depth = 0;
  // The bracketed form ADD (c1 ..., c2 ...) must close at the last token, and its columns are
  // split one level inside.
  if (ed.IsKind(from, TokenKind::LeftParen)) {
    if (ed.Match(from) != last) return SyntaxError(QStringLiteral("Incorrect syntax near 'ADD'."));
    depth = 1;
    to = last - 1;
    ++from;
  }
  // Each column becomes its own ALTER TABLE ... ADD COLUMN statement. For example, ADD a INT, b
  // VARCHAR(5) gives two statements.
  for (const auto& [a, b] : SplitAtCommas(ed, from, to, depth)) {
    if (ed.IsWord(a, "CONSTRAINT") || ed.IsWord(a, "PRIMARY") || ed.IsWord(a, "UNIQUE") ||
        ed.IsWord(a, "FOREIGN"))
      return Unsupported(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT"));
    if (auto failure = DecorateColumn(ed, a, b, context)) return failure;
    out.Statements.push_back(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") +
                             ed.Source(a, b).trimmed());
  }
  // ADD with nothing after it produces no statement and fails.
  if (out.Statements.empty()) return SyntaxError(QStringLiteral("Incorrect syntax near 'ADD'."));
  return std::nullopt;
}

Outcome TranslateDrop(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out) {
  out.What = TranslatedStatement::Kind::Run;
  const QString owner = QuoteName(context.Owner);
  if (ed.IsWord(1, "TABLE") || ed.IsWord(1, "VIEW")) {
    int name = 2;
    // With IF EXISTS, the name moves from token 2 to token 4.
    if (ed.IsWord(2, "IF") && ed.IsWord(3, "EXISTS")) name = 4;
    if (!ed.At(name).IsName()) return SyntaxError(QStringLiteral("Incorrect syntax near 'DROP'."));
    const int nameEnd = QualifyName(ed, name, context);
    // Only Oracle's PURGE may follow the name; it is erased. Anything else after the name is
    // unsupported.
    if (nameEnd != last) {
      if (IsOracle(context) && ed.IsWord(nameEnd + 1, "PURGE"))
        ed.EraseRange(nameEnd + 1, last);
      else
        return Unsupported(QStringLiteral("DROP TABLE options"));
    }
    out.Statements.push_back(ed.Text().trimmed());
    return std::nullopt;
  }
  if (ed.IsWord(1, "INDEX")) {
    int p = 2;
    const bool ifExists = ed.IsWord(2, "IF") && ed.IsWord(3, "EXISTS");
    if (ifExists) p = 4;
    std::vector<QString> parts;
    int q = p;
    // Dotted parts are collected, and q ends on the last one. DROP INDEX dbo.T.IX gives the parts
    // dbo, T and IX, with q at IX.
    while (ed.At(q).IsName()) {
      parts.push_back(ed.At(q).Text);
      if (!ed.IsKind(q + 1, TokenKind::Dot)) break;
      q += 2;
    }
    if (parts.empty()) return SyntaxError(QStringLiteral("Incorrect syntax near 'INDEX'."));
    // Only the index's own name is kept, and it is qualified again with the owner.
    QString index = parts.back();
    // SQL Server names an index by table.index or owner.table.index, Oracle by owner.index.
    if (q != last) {
      // Words after the name are allowed only in the form DROP INDEX IX ON T, with a one-part
      // name. The ON table is not carried into the statement.
      if (!ed.IsWord(q + 1, "ON") || parts.size() != 1)
        return Unsupported(QStringLiteral("DROP INDEX options"));
    } else if (parts.size() > 3 || (IsOracle(context) && parts.size() > 2)) {
      return SyntaxError(QStringLiteral("Incorrect syntax near 'INDEX'."));
    }
    // IF EXISTS is kept, and the index is always written as owner.index.
    out.Statements.push_back(QStringLiteral("DROP INDEX ") +
                             (ifExists ? QStringLiteral("IF EXISTS ") : QString()) + owner + u'.' + index);
    return std::nullopt;
  }
  if (ed.IsWord(1, "TRIGGER")) return Unsupported(QStringLiteral("DROP TRIGGER"));
  // Any other DROP is reported as unsupported, with the word after DROP.
  return Unsupported(QStringLiteral("DROP ") + ed.At(1).Text);
}

}  // namespace amb::dmsim::detail
