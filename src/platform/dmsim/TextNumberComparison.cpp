// A text column compared with a number, or with a list that holds a number: both engines convert the
// column's text to a number for the comparison (the number's type ranks higher), and fail the
// statement at the first text that is no number. So do the texts of an IN list beside a number, and a
// text column in the list of a number, or beside a sub-query that selects a number. SQLite would
// compare the number as text instead and find no row.
#include <QSet>
#include <utility>
#include <vector>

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

// The items of an IN list "(item, ...)" that starts at p, each a number, a text literal or a column
// reference.
struct InList {
  int End = -1;  // the closing bracket; -1 when the list holds something else
  bool HasNumber = false;
  bool Whole = true;                       // every number in it is whole
  std::vector<std::pair<int, int>> Texts;  // text literals and column references, first and last position
};

InList ReadInList(const TokenEditor& ed, int p) {
  InList list;
  if (!ed.IsKind(p, TokenKind::LeftParen)) return list;
  for (int k = p + 1;;) {
    int end = NumberEnd(ed, k);
    if (end >= 0) {
      list.HasNumber = true;
      list.Whole = list.Whole && WholeNumber(ed.At(end));
    } else {
      end = ed.IsKind(k, TokenKind::String) ? k : ReferenceEnd(ed, k);
      if (end < 0 || ed.IsWord(k, "NULL") || ed.IsWord(k, "SELECT")) return {};
      list.Texts.push_back({k, end});
    }
    if (ed.IsKind(end + 1, TokenKind::RightParen)) {
      list.End = end + 1;
      return list;
    }
    if (!ed.IsKind(end + 1, TokenKind::Comma)) return {};
    k = end + 2;
  }
}

// A sub-query "(SELECT [DISTINCT] n FROM ...)" or "(SELECT n)" that starts at p selects a number:
// the number's position, or -1.
int SelectedNumber(const TokenEditor& ed, int p) {
  if (!ed.IsKind(p, TokenKind::LeftParen) || !ed.IsWord(p + 1, "SELECT")) return -1;
  const int at = ed.IsWord(p + 2, "DISTINCT") ? p + 3 : p + 2;
  const int end = NumberEnd(ed, at);
  if (end < 0 || !(ed.IsWord(end + 1, "FROM") || ed.IsKind(end + 1, TokenKind::RightParen))) return -1;
  return end;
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
  const auto toNumber = [&](int first, int last, bool whole) {
    ed.Wrap(first, last, QStringLiteral("dmsim_to_number("),
            whole ? QStringLiteral(", 1)") : QStringLiteral(", 0)"));
  };
  for (int op = from; op <= to; ++op) {
    // operand [NOT] IN (item, ...) or (SELECT n ...)
    if (ed.IsWord(op, "IN")) {
      const int operandEnd = ed.IsWord(op - 1, "NOT") ? op - 2 : op - 1;
      const int refStart = ReferenceStart(ed, operandEnd);
      const int numberStart = NumberStart(ed, operandEnd);
      const int operandStart = refStart >= 0 ? refStart : numberStart;
      if (operandStart < 0 || !OpensOperand(ed, operandStart - 1)) continue;
      const int selected = SelectedNumber(ed, op + 1);
      if (selected >= 0) {
        if (refStart >= 0 && isText(operandEnd)) toNumber(refStart, operandEnd, WholeNumber(ed.At(selected)));
        continue;
      }
      const InList list = ReadInList(ed, op + 1);
      const bool numberOperand = numberStart >= 0;
      if (list.End < 0 || !(list.HasNumber || numberOperand)) continue;
      const bool whole = list.Whole && (!numberOperand || WholeNumber(ed.At(operandEnd)));
      if (refStart >= 0 && isText(operandEnd)) toNumber(refStart, operandEnd, whole);
      for (const auto& [first, last] : list.Texts)
        if (ed.IsKind(first, TokenKind::String) || isText(last)) toNumber(first, last, whole);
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
