// SELECT, INSERT, UPDATE and DELETE in either dialect.
#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim::detail {

namespace {

// A trailing OPTION (...) query hint (SQL Server) does not change the result; it is dropped.
Outcome DropQueryHint(TokenEditor& ed, int& last, const DialectContext& context) {
  const int option = ed.FindWord(0, last, "OPTION", 0);
  if (option < 0 || !ed.IsKind(option + 1, TokenKind::LeftParen)) return std::nullopt;
  if (IsOracle(context)) return ForeignDialect(context, QStringLiteral("OPTION (...)"));
  if (ed.Match(option + 1) != last) return SyntaxError(QStringLiteral("Incorrect syntax near 'OPTION'."));
  ed.EraseRange(option, last);
  last = option - 1;
  return std::nullopt;
}

// The table a one-table statement works on: [owner.]name [[AS] alias], starting at p.
struct TableRef {
  int From = -1;
  int To = -1;        // last position of the name
  int AliasPos = -1;  // the alias, or -1
  int End = -1;       // last position of the reference (alias included)
  QString Name;       // upper-cased last part of the name
};

TableRef ReadTableRef(const TokenEditor& ed, int p) {
  TableRef ref;
  if (!ed.At(p).IsName()) return ref;
  ref.From = p;
  ref.To = p;
  while (ed.IsKind(ref.To + 1, TokenKind::Dot) && ed.At(ref.To + 2).IsName()) ref.To += 2;
  ref.Name = ed.At(ref.To).NameText().toUpper();
  ref.End = ref.To;
  int a = ref.To + 1;
  if (ed.IsWord(a, "AS")) ++a;
  static const char* const notAlias[] = {"SET",   "WHERE", "ORDER",  "GROUP",  "HAVING", "JOIN",
                                         "INNER", "LEFT",  "RIGHT",  "FULL",   "CROSS",  "ON",
                                         "UNION", "FROM",  "VALUES", "SELECT", "OUTER",  "LIMIT"};
  bool alias = ed.At(a).IsName();
  for (const char* w : notAlias)
    if (ed.IsWord(a, w)) alias = false;
  if (alias) {
    ref.AliasPos = a;
    ref.End = a;
  }
  return ref;
}

// Oracle's ROWNUM <= n, as a top-level condition of a one-table statement, becomes a limit on the
// rows the rest of the condition selects.
Outcome RewriteRownum(TokenEditor& ed, int last, const DialectContext& context) {
  std::vector<int> uses;
  for (int p = 0; p <= last; ++p)
    if (ed.IsWord(p, "ROWNUM") && !ed.IsKind(p - 1, TokenKind::Dot)) uses.push_back(p);
  if (uses.empty()) return std::nullopt;
  if (uses.size() > 1) return Unsupported(QStringLiteral("ROWNUM used more than once"));
  const int r = uses.front();
  const int where = ed.FindWord(0, last, "WHERE", 0);
  if (ed.Depth(r) != 0 || where < 0 || r < where)
    return Unsupported(QStringLiteral("ROWNUM outside the WHERE clause"));

  TableRef table;
  int whereEnd = last;
  if (ed.IsWord(0, "UPDATE")) {
    table = ReadTableRef(ed, 1);
  } else if (ed.IsWord(0, "DELETE")) {
    table = ReadTableRef(ed, ed.IsWord(1, "FROM") ? 2 : 1);
  } else {
    const int from = ed.FindWord(0, last, "FROM", 0);
    table = ReadTableRef(ed, from + 1);
    if (from < 0 || table.End + 1 != where)
      return Unsupported(QStringLiteral("ROWNUM in a query over several tables"));
    for (const char* w : {"ORDER", "GROUP", "HAVING", "UNION"}) {
      const int pos = ed.FindWord(where, last, w, 0);
      if (pos >= 0) whereEnd = std::min(whereEnd, pos - 1);
    }
  }
  if (table.From < 0) return Unsupported(QStringLiteral("ROWNUM with this table reference"));
  if (ed.FindWord(where, whereEnd, "OR", 0) >= 0) return Unsupported(QStringLiteral("ROWNUM beside OR"));

  // ROWNUM <= n, ROWNUM < n, ROWNUM = 1 (or the same written the other way round).
  int termFrom = r;
  int termTo = r + 2;
  QString op = ed.At(r + 1).Text;
  int numberPos = r + 2;
  if (ed.IsKind(r - 1, TokenKind::Operator) && ed.IsKind(r - 2, TokenKind::Number) && (r - 2) > where) {
    termFrom = r - 2;
    termTo = r;
    numberPos = r - 2;
    op = ed.At(r - 1).Text;
    if (op == QLatin1String(">="))
      op = QStringLiteral("<=");
    else if (op == QLatin1String(">"))
      op = QStringLiteral("<");
  }
  bool ok = false;
  const int n = ed.At(numberPos).Text.toInt(&ok);
  if (!ok || termTo > whereEnd) return Unsupported(QStringLiteral("ROWNUM with this comparison"));
  int limit = 0;
  if (op == QLatin1String("<="))
    limit = n;
  else if (op == QLatin1String("<"))
    limit = n - 1;
  else if (op == QLatin1String("="))
    limit = n == 1 ? 1 : 0;
  else
    return Unsupported(QStringLiteral("ROWNUM with the comparison ") + op);
  limit = std::max(limit, 0);

  const bool andBefore = ed.IsWord(termFrom - 1, "AND") && termFrom - 1 > where;
  const bool andAfter = ed.IsWord(termTo + 1, "AND") && termTo + 1 <= whereEnd;
  if (!andBefore && !andAfter && !(termFrom == where + 1 && termTo == whereEnd))
    return Unsupported(QStringLiteral("ROWNUM inside a larger condition"));
  bool restEmpty = false;
  if (andBefore)
    ed.EraseRange(termFrom - 1, termTo);
  else if (andAfter)
    ed.EraseRange(termFrom, termTo + 1);
  else {
    ed.EraseRange(termFrom, termTo);
    restEmpty = true;
  }
  QString inner = QStringLiteral(" rowid IN (SELECT rowid FROM ") + ed.Source(table.From, table.To).trimmed();
  if (table.AliasPos >= 0) inner += u' ' + ed.At(table.AliasPos).Text;
  if (!restEmpty) inner += QStringLiteral(" WHERE");
  ed.Append(where, inner);
  ed.Append(whereEnd, QStringLiteral(" LIMIT %1)").arg(limit));
  (void)context;
  return std::nullopt;
}

// UPDATE: a column named with its table in SET loses the qualifier (SQLite takes bare names), and
// an UPDATE ... FROM that names the updated table again is refused: SQL Server reads it as the
// same rows, SQLite would join a second copy and change every row.
Outcome CheckUpdate(TokenEditor& ed, int last, const DialectContext& context) {
  if (ed.IsWord(1, "TOP")) return Unsupported(QStringLiteral("UPDATE TOP"));
  const TableRef target = ReadTableRef(ed, 1);
  if (target.From < 0) return SyntaxError(QStringLiteral("Incorrect syntax near 'UPDATE'."));
  const int set = ed.FindWord(target.End + 1, last, "SET", 0);
  if (set < 0) return SyntaxError(QStringLiteral("Incorrect syntax near 'UPDATE'."));
  int setEnd = last;
  const int from = ed.FindWord(set, last, "FROM", 0);
  const int where = ed.FindWord(set, last, "WHERE", 0);
  if (from >= 0)
    setEnd = from - 1;
  else if (where >= 0)
    setEnd = where - 1;
  for (const auto& [a, b] : SplitAtCommas(ed, set + 1, setEnd, 0)) {
    int eq = a;
    while (eq <= b && !ed.At(eq).IsOperator("=")) ++eq;
    if (eq - 1 > a && ed.IsKind(eq - 2, TokenKind::Dot)) ed.EraseRange(a, eq - 2);
  }
  if (from < 0) return std::nullopt;
  if (IsOracle(context)) return SyntaxError(QStringLiteral("ORA-00933: SQL command not properly ended"));
  const int fromEnd = where >= 0 ? where - 1 : last;
  for (int p = from + 1; p <= fromEnd; ++p) {
    if (ed.Depth(p) != 0) continue;
    const bool starts = p == from + 1 || ed.IsKind(p - 1, TokenKind::Comma) || ed.IsWord(p - 1, "JOIN");
    if (!starts || !ed.At(p).IsName()) continue;
    if (ReadTableRef(ed, p).Name == target.Name)
      return Unsupported(
          QStringLiteral("UPDATE ... FROM that names the updated table %1 again").arg(ed.At(target.To).Text));
  }
  return std::nullopt;
}

std::vector<QString> ColumnNames(const TokenEditor& ed, int last) {
  std::vector<QString> names;
  const int start = SelectListStart(ed, 0);
  int end = ed.FindWord(start, last, "FROM", 0);
  if (end < 0) {
    end = last + 1;
    for (const char* w : {"WHERE", "ORDER", "GROUP", "UNION", "HAVING"}) {
      const int pos = ed.FindWord(start, last, w, 0);
      if (pos >= 0) end = std::min(end, pos);
    }
  }
  for (const auto& item : ParseSelectItems(ed, start, end - 1, 0)) {
    if (item.Star) return {};
    if (item.HasAlias)
      names.push_back(item.Alias);
    else if (item.SimpleReference)
      names.push_back(ed.At(item.ExprTo).NameText());
    else
      names.push_back(QString());
  }
  return names;
}

}  // namespace

Outcome TranslateDml(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out) {
  if (auto failure = DropQueryHint(ed, last, context)) return failure;
  const bool select = ed.IsWord(0, "SELECT");
  if (select && ed.FindWord(0, last, "INTO", 0) >= 0 &&
      ed.FindWord(0, last, "FROM", 0) > ed.FindWord(0, last, "INTO", 0))
    return Unsupported(QStringLiteral("SELECT ... INTO"));
  if (select) out.ColumnNames = ColumnNames(ed, last);
  if (auto failure = RewriteTokens(ed, 0, last, context)) return failure;
  if (auto failure = RewriteTop(ed, 0, last, context)) return failure;
  if (auto failure = CheckDistinctOrder(ed, 0, last, context)) return failure;
  if (ed.IsWord(0, "UPDATE")) {
    if (auto failure = CheckUpdate(ed, last, context)) return failure;
  } else if (ed.IsWord(0, "INSERT")) {
    if (!ed.IsWord(1, "INTO")) ed.Prepend(1, QStringLiteral("INTO "));
  } else if (ed.IsWord(0, "DELETE")) {
    if (ed.IsWord(1, "TOP")) return Unsupported(QStringLiteral("DELETE TOP"));
    if (!ed.IsWord(1, "FROM"))
      ed.Prepend(1, QStringLiteral("FROM "));
    else if (ed.FindWord(2, last, "FROM", 0) >= 0)
      return Unsupported(QStringLiteral("DELETE ... FROM ... FROM"));
  }
  if (IsOracle(context)) {
    if (auto failure = RewriteRownum(ed, last, context)) return failure;
  }
  GuardScalarSubqueries(ed, 0, last);
  out.What = TranslatedStatement::Kind::Run;
  out.IsQuery = select;
  out.IsDml = !select;
  out.Statements.push_back(ed.Text().trimmed());
  return std::nullopt;
}

}  // namespace amb::dmsim::detail
