// A text column compared with a number, or with a list of numbers: both engines convert the
// column's text to a number for the comparison (the number's type ranks higher), and fail the
// statement at the first text that is no number. SQLite would compare the number as text instead
// and find no row.
#include <QSet>

#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim::detail {

namespace {

bool IsComparisonOperator(const Token& t) {
  static const QSet<QString> operators = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                          QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                          QStringLiteral(">="), QStringLiteral("!<"), QStringLiteral("!>")};
  return t.Kind == TokenKind::Operator && operators.contains(t.Text);
}

// Tokens before an operand that leave it standing alone, not part of a longer expression.
bool OpensOperand(const TokenEditor& ed, int k) {
  if (k < 0) return true;
  const Token& t = ed.At(k);
  if (t.Kind == TokenKind::LeftParen || t.Kind == TokenKind::Comma) return true;
  return t.IsWord("WHERE") || t.IsWord("ON") || t.IsWord("HAVING") || t.IsWord("WHEN") || t.IsWord("AND") ||
         t.IsWord("OR") || t.IsWord("NOT");
}

// Tokens after an operand that leave it standing alone.
bool ClosesOperand(const TokenEditor& ed, int k) {
  if (k >= ed.Size()) return true;
  const Token& t = ed.At(k);
  if (t.Kind == TokenKind::RightParen || t.Kind == TokenKind::Comma || t.Kind == TokenKind::Semicolon)
    return true;
  return t.Kind == TokenKind::Word && !t.IsWord("COLLATE");
}

// A column reference (name, or names joined by dots) that ends at q; its first position, or -1.
int ReferenceStart(const TokenEditor& ed, int q) {
  if (!ed.At(q).IsName() || ed.IsWord(q, "NULL")) return -1;
  int p = q;
  while (ed.IsKind(p - 1, TokenKind::Dot) && ed.At(p - 2).IsName()) p -= 2;
  return p;
}

// A column reference that starts at p; its last position, or -1.
int ReferenceEnd(const TokenEditor& ed, int p) {
  if (!ed.At(p).IsName() || ed.IsKind(p + 1, TokenKind::LeftParen)) return -1;
  int q = p;
  while (ed.IsKind(q + 1, TokenKind::Dot) && ed.At(q + 2).IsName()) q += 2;
  return ed.IsKind(q + 1, TokenKind::LeftParen) ? -1 : q;
}

// A number literal, with its sign, that starts at p; its last position, or -1.
int NumberEnd(const TokenEditor& ed, int p) {
  if (ed.At(p).IsOperator("-") || ed.At(p).IsOperator("+")) ++p;
  return ed.IsKind(p, TokenKind::Number) ? p : -1;
}

// A number literal that ends at q; its first position, or -1.
int NumberStart(const TokenEditor& ed, int q) {
  if (!ed.IsKind(q, TokenKind::Number)) return -1;
  const bool signed_ = (ed.At(q - 1).IsOperator("-") || ed.At(q - 1).IsOperator("+")) &&
                       (q - 1 == 0 || OpensOperand(ed, q - 2) || IsComparisonOperator(ed.At(q - 2)));
  return signed_ ? q - 1 : q;
}

bool WholeNumber(const Token& t) {
  for (const QChar c : t.Text)
    if (!c.isDigit()) return false;
  return true;
}

// A list of number literals "(n, n, ...)" that starts at p: its closing bracket, or -1. `whole`
// tells whether every number in it is whole.
int NumberListEnd(const TokenEditor& ed, int p, bool* whole) {
  if (!ed.IsKind(p, TokenKind::LeftParen)) return -1;
  *whole = true;
  for (int k = p + 1;;) {
    const int end = NumberEnd(ed, k);
    if (end < 0) return -1;
    *whole = *whole && WholeNumber(ed.At(end));
    if (ed.IsKind(end + 1, TokenKind::RightParen)) return end + 1;
    if (!ed.IsKind(end + 1, TokenKind::Comma)) return -1;
    k = end + 2;
  }
}

// The positions of "=" that assign in the SET list of an UPDATE rather than compare.
QSet<int> Assignments(const TokenEditor& ed, int from, int to) {
  QSet<int> assignments;
  for (int p = from; p <= to; ++p) {
    if (!ed.IsWord(p, "SET")) continue;
    const int depth = ed.Depth(p);
    for (int k = p + 1; k <= to && ed.Depth(k) >= depth; ++k) {
      if (ed.Depth(k) != depth) continue;
      if (ed.IsWord(k, "WHERE") || ed.IsWord(k, "FROM")) break;
      if (ed.At(k).IsOperator("=")) assignments.insert(k);
    }
  }
  return assignments;
}

}  // namespace

void ConvertTextComparedWithNumber(TokenEditor& ed, int from, int to, const DialectContext& context) {
  if (!context.TextColumns || context.TextColumns->isEmpty()) return;
  const QSet<int> assignments = Assignments(ed, from, to);
  const auto isText = [&](int last) {
    return context.TextColumns->contains(ed.At(last).NameText().toUpper());
  };
  for (int op = from; op <= to; ++op) {
    // column [NOT] IN (number, ...)
    bool whole = true;
    if (ed.IsWord(op, "IN") && NumberListEnd(ed, op + 1, &whole) >= 0) {
      const int refEnd = ed.IsWord(op - 1, "NOT") ? op - 2 : op - 1;
      const int refStart = ReferenceStart(ed, refEnd);
      if (refStart >= 0 && OpensOperand(ed, refStart - 1) && isText(refEnd))
        ed.Wrap(refStart, refEnd, QStringLiteral("dmsim_to_number("),
                whole ? QStringLiteral(", 1)") : QStringLiteral(", 0)"));
      continue;
    }
    if (!IsComparisonOperator(ed.At(op)) || assignments.contains(op)) continue;
    // column <op> number
    const int refStart = ReferenceStart(ed, op - 1);
    const int numberEnd = NumberEnd(ed, op + 1);
    if (refStart >= 0 && numberEnd >= 0 && OpensOperand(ed, refStart - 1) &&
        ClosesOperand(ed, numberEnd + 1) && isText(op - 1)) {
      ed.Wrap(refStart, op - 1, QStringLiteral("dmsim_to_number("),
              WholeNumber(ed.At(numberEnd)) ? QStringLiteral(", 1)") : QStringLiteral(", 0)"));
      continue;
    }
    // number <op> column
    const int numberStart = NumberStart(ed, op - 1);
    const int refEnd = ReferenceEnd(ed, op + 1);
    if (numberStart >= 0 && refEnd >= 0 && OpensOperand(ed, numberStart - 1) &&
        ClosesOperand(ed, refEnd + 1) && isText(refEnd))
      ed.Wrap(op + 1, refEnd, QStringLiteral("dmsim_to_number("),
              WholeNumber(ed.At(op - 1)) ? QStringLiteral(", 1)") : QStringLiteral(", 0)"));
  }
}

}  // namespace amb::dmsim::detail
