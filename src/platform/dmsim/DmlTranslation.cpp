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

// Oracle's first rows of an ordered query, SELECT ... FROM (<query>) [alias] WHERE ROWNUM <= n (or
// < n) with no other condition and nothing after it: the limit goes inside the query, after its
// ORDER BY, as the rows are numbered only once the query has ordered them. False when the ROWNUM at
// r is not of that form.
bool RewriteFirstRowsOfQuery(TokenEditor& ed, int r, int last) {
  const int where = r - 1;
  if (!ed.IsWord(where, "WHERE") || !ed.IsKind(r + 1, TokenKind::Operator) ||
      !ed.IsKind(r + 2, TokenKind::Number))
    return false;
  const QString op = ed.At(r + 1).Text;
  if (op != QLatin1String("<=") && op != QLatin1String("<")) return false;
  const bool ends =
      r + 3 > last || (ed.IsKind(r + 3, TokenKind::RightParen) && ed.Depth(r + 3) < ed.Depth(r));
  if (!ends) return false;
  int close = where - 1;
  if (ed.At(close).IsName() && !ed.IsKind(close, TokenKind::RightParen)) --close;
  if (!ed.IsKind(close, TokenKind::RightParen)) return false;
  const int open = ed.Match(close);
  if (open < 1 || !ed.IsWord(open + 1, "SELECT") || !ed.IsWord(open - 1, "FROM") ||
      ed.Depth(open - 1) != ed.Depth(r))
    return false;
  bool ok = false;
  const int n = ed.At(r + 2).Text.toInt(&ok);
  if (!ok) return false;
  const int limit = std::max(op == QLatin1String("<=") ? n : n - 1, 0);
  ed.EraseRange(where, r + 2);
  ed.Prepend(close, QStringLiteral(" LIMIT %1").arg(limit));
  return true;
}

// The one table a statement with ROWNUM reads or changes, and where its WHERE clause ends.
Outcome ReadRownumTable(TokenEditor& ed, int last, int where, TableRef& table, int& whereEnd) {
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
  return std::nullopt;
}

// The term ROWNUM stands in: its first and last token, and the limit on the rows it gives.
struct RownumTerm {
  int From = 0;
  int To = 0;
  int Limit = 0;
};

// ROWNUM <= n, ROWNUM < n, ROWNUM = 1 (or the same written the other way round).
Outcome ReadRownumTerm(TokenEditor& ed, int r, int where, int whereEnd, RownumTerm& term) {
  term.From = r;
  term.To = r + 2;
  QString op = ed.At(r + 1).Text;
  int numberPos = r + 2;
  if (ed.IsKind(r - 1, TokenKind::Operator) && ed.IsKind(r - 2, TokenKind::Number) && (r - 2) > where) {
    term.From = r - 2;
    term.To = r;
    numberPos = r - 2;
    op = ed.At(r - 1).Text;
    if (op == QLatin1String(">="))
      op = QStringLiteral("<=");
    else if (op == QLatin1String(">"))
      op = QStringLiteral("<");
  }
  bool ok = false;
  const int n = ed.At(numberPos).Text.toInt(&ok);
  if (!ok || term.To > whereEnd) return Unsupported(QStringLiteral("ROWNUM with this comparison"));
  int limit = 0;
  if (op == QLatin1String("<="))
    limit = n;
  else if (op == QLatin1String("<"))
    limit = n - 1;
  else if (op == QLatin1String("="))
    limit = n == 1 ? 1 : 0;
  else
    return Unsupported(QStringLiteral("ROWNUM with the comparison ") + op);
  term.Limit = std::max(limit, 0);
  return std::nullopt;
}

// Oracle's ROWNUM <= n, as a top-level condition of a one-table statement, becomes a limit on the
// rows the rest of the condition selects.
Outcome RewriteRownum(TokenEditor& ed, int last, const DialectContext& context) {
  std::vector<int> uses;
  for (int p = 0; p <= last; ++p)
    if (ed.IsWord(p, "ROWNUM") && !ed.IsKind(p - 1, TokenKind::Dot) && !RewriteFirstRowsOfQuery(ed, p, last))
      uses.push_back(p);
  if (uses.empty()) return std::nullopt;
  if (uses.size() > 1) return Unsupported(QStringLiteral("ROWNUM used more than once"));
  const int r = uses.front();
  const int where = ed.FindWord(0, last, "WHERE", 0);
  if (ed.Depth(r) != 0 || where < 0 || r < where)
    return Unsupported(QStringLiteral("ROWNUM outside the WHERE clause"));

  TableRef table;
  int whereEnd = last;
  if (auto failure = ReadRownumTable(ed, last, where, table, whereEnd)) return failure;

  RownumTerm term;
  if (auto failure = ReadRownumTerm(ed, r, where, whereEnd, term)) return failure;
  const int termFrom = term.From;
  const int termTo = term.To;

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
  ed.Append(whereEnd, QStringLiteral(" LIMIT %1)").arg(term.Limit));
  (void)context;
  return std::nullopt;
}

// The end of the ON condition that starts after `on`, within [on, last].
int OnConditionEnd(const TokenEditor& ed, int on, int last) {
  for (int p = on + 1; p <= last; ++p) {
    if (ed.Depth(p) != ed.Depth(on)) continue;
    for (const char* w : {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "WHERE"})
      if (ed.IsWord(p, w) && !(ed.IsKind(p + 1, TokenKind::LeftParen))) return p - 1;
    if (ed.IsKind(p, TokenKind::Comma)) return p - 1;
  }
  return last;
}

// UPDATE <target> SET ... FROM <target> [alias] JOIN ... (or the alias named as the target): the
// server updates the rows of the target that the joins keep. SQLite would join a second copy of
// the table and change every row, so the target takes the alias and leaves the FROM list, and the
// condition that joined it moves into WHERE.
Outcome FoldRepeatedTarget(TokenEditor& ed, int last, const TableRef& target, int from, int where) {
  const int fromEnd = where >= 0 ? where - 1 : last;
  const TableRef first = ReadTableRef(ed, from + 1);
  const QString alias = first.AliasPos >= 0 ? ed.At(first.AliasPos).NameText().toUpper() : QString();
  const bool byName = first.Name == target.Name && target.To == target.End;
  const bool byAlias = !alias.isEmpty() && alias == target.Name && target.To == target.End;
  if (first.From < 0 || !(byName || byAlias))
    return Unsupported(
        QStringLiteral("UPDATE ... FROM that names the updated table %1 again after other tables")
            .arg(ed.At(target.To).Text));
  for (int p = first.End + 1; p <= fromEnd; ++p) {
    if (ed.Depth(p) != 0) continue;
    const bool starts = ed.IsKind(p - 1, TokenKind::Comma) || ed.IsWord(p - 1, "JOIN");
    if (starts && ed.At(p).IsName() && ReadTableRef(ed, p).Name == first.Name)
      return Unsupported(QStringLiteral("UPDATE ... FROM that names the updated table twice"));
  }
  const QString table =
      byName ? ed.Source(target.From, target.To).trimmed() : ed.Source(first.From, first.To).trimmed();
  QString joinCondition;
  int next = first.End + 1;
  if (next <= fromEnd && ed.IsKind(next, TokenKind::Comma)) {
    ed.EraseRange(from + 1, next);
  } else if (next <= fromEnd) {
    int join = next;
    if (ed.IsWord(join, "INNER")) ++join;
    if (!ed.IsWord(join, "JOIN"))
      return Unsupported(QStringLiteral("UPDATE ... FROM with an outer join to the updated table"));
    const TableRef joined = ReadTableRef(ed, join + 1);
    if (joined.From < 0 || !ed.IsWord(joined.End + 1, "ON"))
      return Unsupported(QStringLiteral("UPDATE ... FROM with this join"));
    const int on = joined.End + 1;
    const int onEnd = OnConditionEnd(ed, on, fromEnd);
    joinCondition = ed.Source(on + 1, onEnd).trimmed();
    ed.EraseRange(from + 1, join);
    ed.EraseRange(on, onEnd);
  } else {
    ed.EraseRange(from, fromEnd);
  }
  if (byAlias) ed.Replace(target.From, table);
  if (!alias.isEmpty()) ed.Append(target.To, QStringLiteral(" AS ") + ed.At(first.AliasPos).Text);
  if (joinCondition.isEmpty()) return std::nullopt;
  if (where >= 0)
    ed.Wrap(where + 1, last, QStringLiteral("(") + joinCondition + QStringLiteral(") AND ("),
            QStringLiteral(")"));
  else
    ed.Append(last, QStringLiteral(" WHERE ") + joinCondition);
  return std::nullopt;
}

// UPDATE: a column named with its table in SET loses the qualifier (SQLite takes bare names), and
// an UPDATE ... FROM that names the updated table again updates the rows it joins.
Outcome CheckUpdate(TokenEditor& ed, int last, const DialectContext& context) {
  if (ed.IsWord(1, "TOP")) return Unsupported(QStringLiteral("UPDATE TOP"));
  const TableRef target = ReadTableRef(ed, 1);
  if (target.From < 0) return SyntaxError(QStringLiteral("Incorrect syntax near 'UPDATE'."));
  // Oracle names the updated table's alias after it (without AS), which SQLite writes with AS; SQL
  // Server names an alias in the FROM list only.
  if (target.AliasPos >= 0) {
    if (!IsOracle(context))
      return SyntaxError(QStringLiteral("Incorrect syntax near '%1'.").arg(ed.At(target.AliasPos).Text));
    if (!ed.IsWord(target.AliasPos - 1, "AS")) ed.Prepend(target.AliasPos, QStringLiteral("AS "));
  }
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
    const TableRef ref = ReadTableRef(ed, p);
    const bool aliasIsTarget = ref.AliasPos >= 0 && ed.At(ref.AliasPos).NameText().toUpper() == target.Name;
    if (ref.Name == target.Name || aliasIsTarget) return FoldRepeatedTarget(ed, last, target, from, where);
  }
  return std::nullopt;
}

QStringList ColumnNames(const TokenEditor& ed, int last) {
  QStringList names;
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

Outcome RefuseCommonTableExpressions(const TokenEditor& ed, int from, int to, const DialectContext& context) {
  for (int p = from; p <= to; ++p) {
    if (!ed.IsWord(p, "WITH")) continue;
    const bool names =
        ed.IsWord(p + 1, "RECURSIVE") ||
        (ed.At(p + 1).IsName() && (ed.IsWord(p + 2, "AS") || ed.IsKind(p + 2, TokenKind::LeftParen)));
    if (!names) continue;
    if (IsOracle(context)) return Unsupported(QStringLiteral("WITH inside a statement"));
    return SyntaxError(QStringLiteral("Incorrect syntax near the keyword 'WITH'."));
  }
  return std::nullopt;
}

Outcome TranslateDml(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out) {
  if (auto failure = DropQueryHint(ed, last, context)) return failure;
  const bool select = ed.IsWord(0, "SELECT");
  if (select && ed.FindWord(0, last, "INTO", 0) >= 0 &&
      ed.FindWord(0, last, "FROM", 0) > ed.FindWord(0, last, "INTO", 0))
    return Unsupported(QStringLiteral("SELECT ... INTO"));
  if (select) out.ColumnNames = ColumnNames(ed, last);
  if (auto failure = RefuseCommonTableExpressions(ed, 0, last, context)) return failure;
  if (auto failure = CheckConditions(ed, 0, last, context)) return failure;
  ConvertTextComparedWithNumber(ed, 0, last, context);
  if (auto failure = RewriteTokens(ed, 0, last, context)) return failure;
  if (auto failure = RewriteTop(ed, 0, last, context)) return failure;
  if (auto failure = CheckDistinctOrder(ed, 0, last, context)) return failure;
  if (auto failure = OrderNullsAsEngine(ed, 0, last, context)) return failure;
  if (auto failure = RewriteArithmetic(ed, 0, last, context)) return failure;
  if (!IsOracle(context)) CollateTextExpressions(ed, 0, last);
  if (ed.IsWord(0, "INSERT")) {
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
  // Last, so that a join condition it moves carries every rewrite made inside it.
  if (ed.IsWord(0, "UPDATE")) {
    if (auto failure = CheckUpdate(ed, last, context)) return failure;
  }
  out.What = TranslatedStatement::Kind::Run;
  out.IsQuery = select;
  out.IsDml = !select;
  out.Statements.push_back(ed.Text().trimmed());
  return std::nullopt;
}

}  // namespace amb::dmsim::detail
