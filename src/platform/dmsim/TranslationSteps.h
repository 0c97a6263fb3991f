#pragma once
// The steps of the dialect translation, shared by the statement kinds (internal to the simulator).
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "platform/dmsim/DialectTranslator.h"
#include "platform/dmsim/TokenEditor.h"

namespace amb::dmsim::detail {

struct Failure {
  int Number = 0;
  QString Text;
};
using Outcome = std::optional<Failure>;

Failure Unsupported(const QString& what);
Failure SyntaxError(const QString& what);
Failure ForeignDialect(const DialectContext& context, const QString& what);

QString QuoteName(const QString& name);
bool IsOracle(const DialectContext& context);

// One entry of a select list.
struct SelectItem {
  int From = 0;
  int To = 0;
  int ExprTo = 0;  // last position of the expression (before AS alias)
  QString Alias;   // empty when none
  bool HasAlias = false;
  bool Star = false;
  bool SimpleReference = false;  // name(.name)*
  QString LastName;              // last part of a simple reference, upper-cased
};

// Whether a string literal after `previous` (nullptr: at the start) is a value, so it takes the
// comparison collation; after anything else (a name, a number, a bracket) it is a column alias.
bool StringIsValueAfter(const Token* previous);

// For a text literal at p compared with another text literal, the length both take in Oracle's
// blank-padded comparison (the longer one's); -1 for any other literal.
int BlankPaddedLength(const TokenEditor& ed, int p);

// Splits positions [from, to] at commas of the given depth.
std::vector<std::pair<int, int>> SplitAtCommas(const TokenEditor& ed, int from, int to, int depth);
std::vector<SelectItem> ParseSelectItems(const TokenEditor& ed, int from, int to, int depth);
// The position after SELECT [ALL|DISTINCT] [TOP n|TOP (n)] where the select list starts.
int SelectListStart(const TokenEditor& ed, int selectPos);

// Refuses a common table expression (WITH name AS (...)) inside the statement: the server takes
// one only before a whole statement, and neither engine runs WITH RECURSIVE.
Outcome RefuseCommonTableExpressions(const TokenEditor& ed, int from, int to, const DialectContext& context);
// Rewrites of single tokens: literals, variables, functions, catalogue names, operators.
Outcome RewriteTokens(TokenEditor& ed, int from, int to, const DialectContext& context);
// TOP n as LIMIT n for every SELECT in [from, to].
Outcome RewriteTop(TokenEditor& ed, int from, int to, const DialectContext& context);
// Refuses SELECT DISTINCT ... ORDER BY an expression that is not selected.
Outcome CheckDistinctOrder(const TokenEditor& ed, int from, int to, const DialectContext& context);
// Oracle's order of NULL (last going up, first going down) for every ORDER BY key that names none;
// the server refuses a NULLS order.
Outcome OrderNullsAsEngine(TokenEditor& ed, int from, int to, const DialectContext& context);
// Makes every subquery used as a value fail when it gives more than one row.
void GuardScalarSubqueries(TokenEditor& ed, int from, int to);
// Refuses WHERE, HAVING, ON and CASE WHEN conditions that are no comparison or predicate.
Outcome CheckConditions(const TokenEditor& ed, int from, int to, const DialectContext& context);
// The same for a whole condition (of an IF batch) and the conditions inside it.
Outcome CheckWholeCondition(const TokenEditor& ed, int from, int to, const DialectContext& context);
// Whether the server's '+' at p joins texts by the look of its neighbours: beside a string literal
// it does, unless a number stands on the other side, which makes the text a number too ('1' + 2 is
// 3). Any other '+' is judged by its operands' values when the statement runs.
bool JoinsTextOnServer(const TokenEditor& ed, int p);
// Addition, subtraction and (Oracle) concatenation as the engines compute them on dates, texts
// and NULL; division as the engine divides.
Outcome RewriteArithmetic(TokenEditor& ed, int from, int to, const DialectContext& context);
// On the server, text results of functions and CASE compare, group and sort under its collation.
void CollateTextExpressions(TokenEditor& ed, int from, int to);
// A text column compared with a number literal is converted to a number, as the engines convert
// it, failing at text that is no number (TextNumberComparison.cpp).
void ConvertTextComparedWithNumber(TokenEditor& ed, int from, int to, const DialectContext& context);

// Statement kinds.
Outcome TranslateDml(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out);
Outcome TranslateCreate(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out);
Outcome TranslateAlter(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out);
Outcome TranslateDrop(TokenEditor& ed, int last, const DialectContext& context, TranslatedStatement& out);
// A condition of an IF batch as a SQLite expression.
Outcome TranslateCondition(const QString& text, const DialectContext& context, QString& out);

}  // namespace amb::dmsim::detail
