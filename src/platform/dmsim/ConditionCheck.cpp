// Both engines take only comparisons and predicates as conditions; SQLite would also take a bare
// value ("WHERE NAME = 'x' AND DATA") and read it as a number.
#include <QSet>

#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim::detail {

namespace {

// The END that closes the CASE at p, or -1.
int CaseEnd(const TokenEditor& ed, int p) {
  // Counts CASE and END words at the depth of p, so a CASE nested inside brackets is passed over.
  // For example, in CASE WHEN a=1 THEN CASE WHEN b=2 THEN 1 END END the count goes 1, 2, 1, 0, and
  // the second END is returned. Leaving the bracket level of p before the count reaches zero gives
  // -1.
  const int depth = ed.Depth(p);
  int open = 0;
  for (int k = p; k < ed.Size(); ++k) {
    if (ed.Depth(k) < depth) return -1;
    if (ed.Depth(k) != depth) continue;
    if (ed.IsWord(k, "CASE")) ++open;
    if (ed.IsWord(k, "END") && --open == 0) return k;
  }
  return -1;
}

// Words after which a WHERE, HAVING or ON condition has ended.
bool EndsClause(const TokenEditor& ed, int k) {
  // A comma or semicolon always ends the condition. LEFT or RIGHT ends it only when no bracket
  // follows, so a call such as LEFT(NAME, 2) = 'ab' stays inside the condition.
  static const QSet<QString> words = {
      QStringLiteral("GROUP"),  QStringLiteral("ORDER"),  QStringLiteral("HAVING"),
      QStringLiteral("UNION"),  QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"),
      QStringLiteral("OPTION"), QStringLiteral("LIMIT"),  QStringLiteral("WHERE"),
      QStringLiteral("JOIN"),   QStringLiteral("INNER"),  QStringLiteral("CROSS"),
      QStringLiteral("FULL"),   QStringLiteral("OUTER"),  QStringLiteral("SET")};
  const Token& t = ed.At(k);
  if (t.Kind == TokenKind::Comma || t.Kind == TokenKind::Semicolon) return true;
  if (t.Kind != TokenKind::Word) return false;
  if ((t.IsWord("LEFT") || t.IsWord("RIGHT")) && !ed.IsKind(k + 1, TokenKind::LeftParen)) return true;
  return words.contains(t.Upper);
}

// The last position of the condition that follows the keyword at p; `then` ends a CASE's WHEN.
int ConditionEnd(const TokenEditor& ed, int p, int to, bool then) {
  // Tokens in deeper brackets are stepped over, and leaving p's bracket level stops the scan. A
  // closed CASE is jumped over whole, so its own WHEN, THEN or commas never end the outer
  // condition. The result is the token before the stopping word, or `to` when nothing stops the
  // scan.
  const int depth = ed.Depth(p);
  int k = p + 1;
  for (; k <= to; ++k) {
    if (ed.Depth(k) < depth) break;
    if (ed.Depth(k) > depth) continue;
    if (ed.IsWord(k, "CASE")) {
      const int end = CaseEnd(ed, k);
      if (end < 0) break;
      k = end;
      continue;
    }
    if (then ? ed.IsWord(k, "THEN") : EndsClause(ed, k)) break;
  }
  return k - 1;
}

bool IsComparison(const Token& t) {
  static const QSet<QString> operators = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                          QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                          QStringLiteral(">="), QStringLiteral("!<"), QStringLiteral("!>"),
                                          QStringLiteral("*="), QStringLiteral("=*")};
  // Operators match on their exact text. The predicate words also cover NOT LIKE and NOT IN, since
  // the NOT stands before the word that is matched.
  if (t.Kind == TokenKind::Operator) return operators.contains(t.Text);
  return t.IsWord("IS") || t.IsWord("LIKE") || t.IsWord("IN") || t.IsWord("BETWEEN") || t.IsWord("EXISTS");
}

Failure NotACondition(const TokenEditor& ed, int at, const DialectContext& context) {
  // The Oracle message names no token; the other message quotes the token at `at`.
  if (IsOracle(context)) return SyntaxError(QStringLiteral("ORA-00920: invalid relational operator"));
  return SyntaxError(
      QStringLiteral(
          "An expression of non-boolean type specified in a context where a condition is expected, "
          "near '%1'.")
          .arg(ed.At(at).Text));
}

Outcome CheckCondition(const TokenEditor& ed, int a, int b, const DialectContext& context);

// One operand of AND/OR: a comparison or predicate, or a condition in brackets.
Outcome CheckTerm(const TokenEditor& ed, int s, int e, const DialectContext& context) {
  while (s <= e && ed.IsWord(s, "NOT")) ++s;
  // A term made only of NOTs, or an empty term, fails. The position is clamped at 0 so the message
  // always names an existing token.
  if (s > e) return NotACondition(ed, std::max(e, 0), context);
  // A term wholly in one pair of brackets is checked again as a full condition with its own
  // AND/OR. A bracket that opens a SELECT is a subquery, not a condition, so it falls through to
  // the scan below.
  if (ed.IsKind(s, TokenKind::LeftParen) && ed.Match(s) == e && !ed.IsWord(s + 1, "SELECT"))
    return CheckCondition(ed, s + 1, e - 1, context);
  const int depth = ed.Depth(s);
  // Only comparisons at the term's own depth count. A bare call such as f(a = 1), or a CASE
  // standing alone, fails, while CASE ... END = 1 passes because the = follows the END.
  for (int k = s; k <= e; ++k) {
    if (ed.Depth(k) != depth) continue;
    if (ed.IsWord(k, "CASE")) {
      const int end = CaseEnd(ed, k);
      if (end > 0) k = end;
      continue;
    }
    if (IsComparison(ed.At(k))) return std::nullopt;
  }
  return NotACondition(ed, e, context);
}

Outcome CheckCondition(const TokenEditor& ed, int a, int b, const DialectContext& context) {
  // An empty range fails, for example a WHERE directly followed by ORDER.
  if (a > b) return NotACondition(ed, std::max(b, 0), context);
  const int depth = ed.Depth(a);
  int termStart = a;
  // Set by BETWEEN so that the next AND is read as part of it. For example, a BETWEEN 1 AND 5 OR b
  // = 2 splits only at OR, into a BETWEEN 1 AND 5 and b = 2.
  bool between = false;
  for (int k = a; k <= b; ++k) {
    if (ed.Depth(k) != depth) continue;
    if (ed.IsWord(k, "CASE")) {
      const int end = CaseEnd(ed, k);
      if (end > 0) k = end;
      continue;
    }
    if (ed.IsWord(k, "BETWEEN")) between = true;
    const bool joins = ed.IsWord(k, "OR") || ed.IsWord(k, "AND");
    if (!joins) continue;
    if (ed.IsWord(k, "AND") && between) {
      between = false;
      continue;
    }
    // The first failing term ends the whole check.
    if (auto failure = CheckTerm(ed, termStart, k - 1, context)) return failure;
    termStart = k + 1;
  }
  return CheckTerm(ed, termStart, b, context);
}

// The WHEN conditions of a CASE without an operand (CASE WHEN <condition> THEN ...).
Outcome CheckCaseConditions(const TokenEditor& ed, int casePos, const DialectContext& context) {
  // A CASE with an operand (CASE x WHEN 1 ...) compares values, so its WHENs are not conditions
  // and are not checked.
  if (!ed.IsWord(casePos + 1, "WHEN")) return std::nullopt;
  const int end = CaseEnd(ed, casePos);
  const int depth = ed.Depth(casePos);
  // An unclosed CASE gives end -1, and this loop does not run. A nested CASE is skipped here
  // because CheckConditions reaches its position itself.
  for (int k = casePos + 1; k < end; ++k) {
    if (ed.Depth(k) != depth) continue;
    if (ed.IsWord(k, "CASE")) {
      const int inner = CaseEnd(ed, k);
      if (inner > 0) k = inner;
      continue;
    }
    if (!ed.IsWord(k, "WHEN")) continue;
    // Each WHEN's condition runs up to its THEN, and never past the token before END.
    const int last = ConditionEnd(ed, k, end - 1, true);
    if (auto failure = CheckCondition(ed, k + 1, last, context)) return failure;
  }
  return std::nullopt;
}

}  // namespace

// Every position is visited, including those inside brackets and subqueries, so nested WHERE,
// HAVING, ON and CASE conditions are also checked.
Outcome CheckConditions(const TokenEditor& ed, int from, int to, const DialectContext& context) {
  for (int p = from; p <= to; ++p) {
    if (ed.IsWord(p, "CASE")) {
      if (auto failure = CheckCaseConditions(ed, p, context)) return failure;
      continue;
    }
    if (!ed.IsWord(p, "WHERE") && !ed.IsWord(p, "HAVING") && !ed.IsWord(p, "ON")) continue;
    if (auto failure = CheckCondition(ed, p + 1, ConditionEnd(ed, p, to, false), context)) return failure;
  }
  return std::nullopt;
}

// The whole range must first be one condition. The clauses and CASEs nested inside it are then
// checked as well.
Outcome CheckWholeCondition(const TokenEditor& ed, int from, int to, const DialectContext& context) {
  if (auto failure = CheckCondition(ed, from, to, context)) return failure;
  return CheckConditions(ed, from, to, context);
}

}  // namespace amb::dmsim::detail
