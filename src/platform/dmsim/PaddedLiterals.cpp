// Oracle compares two text literals blank-padded: the shorter one is taken with blanks added up to the
// other's length, so 'a' = 'a  ' holds. A literal beside anything else (a column, an expression) is
// compared as it is, as SQLite compares it.
#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim::detail {

namespace {

bool IsComparison(const Token& t) {
  static const QSet<QString> operators = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                          QStringLiteral("^="), QStringLiteral("<"),  QStringLiteral(">"),
                                          QStringLiteral("<="), QStringLiteral(">=")};
  return t.Kind == TokenKind::Operator && operators.contains(t.Text);
}

// Whether the token at k, next to an operand, leaves it alone: no operator, no dot or bracket, no word
// of a typed literal such as DATE '…' (before it).
bool LeavesAlone(const TokenEditor& ed, int k) {
  if (k < 0 || k >= ed.Size()) return true;
  const Token& t = ed.At(k);
  return t.Kind != TokenKind::Operator && t.Kind != TokenKind::Dot && t.Kind != TokenKind::LeftParen &&
         !t.IsWord("DATE") && !t.IsWord("TIMESTAMP") && !t.IsWord("INTERVAL");
}

// Whether l and l + 2 are two text literals compared, each alone on its side.
bool ComparedLiterals(const TokenEditor& ed, int l) {
  return l >= 0 && ed.IsKind(l, TokenKind::String) && IsComparison(ed.At(l + 1)) &&
         ed.IsKind(l + 2, TokenKind::String) && LeavesAlone(ed, l - 1) && LeavesAlone(ed, l + 3);
}

}  // namespace

int BlankPaddedLength(const TokenEditor& ed, int p) {
  const int other = ComparedLiterals(ed, p) ? p + 2 : ComparedLiterals(ed, p - 2) ? p - 2 : -1;
  if (other < 0) return -1;
  const qsizetype otherLength = ed.At(other).StringValue().size();
  // An empty literal is NULL to Oracle, and the comparison unknown whatever the blanks.
  if (otherLength == 0) return -1;
  return static_cast<int>(qMax(otherLength, ed.At(p).StringValue().size()));
}

}  // namespace amb::dmsim::detail
