/*
 * Tests a rule's criteria as text: CleanCriteria flattens it, SplitSections cuts it at each
 * earliest " AND " or " OR ", and OperatorHolds judges a value against a literal by an operator
 * number from CriteriaOperators. Every comparison is between strings, so numbers order as text:
 * "9" >= "10" holds.
 */
#include "engine/pipeline/CriteriaSections.h"

#include <QStringList>

#include "common/TextSemantics.h"

namespace amb {

namespace {

// Strips one pair of enclosing parentheses and splits on commas, so "( a, b )" gives "A" and "B";
// "()" or blank gives an empty list, against which IN never holds.
QStringList ListItems(const QString& literal) {
  QString list = Trim(literal);
  if (list.startsWith(u'(') && list.endsWith(u')') && list.size() >= 2)
    list = Trim(list.mid(1, list.size() - 2));
  QStringList items;
  if (list.isEmpty()) return items;
  for (const QString& item : list.split(u',')) items << Trim(item).toUpper();
  return items;
}

// A star counts only at either end: "*AB" tests the end, "AB*" the start, "*AB*" containment, and
// "A*B" must equal the value exactly.
bool FitsPattern(const QString& value, const QString& literal) {
  const QString pattern = Trim(literal);
  if (pattern == QLatin1String("*")) return true;  // nothing between the stars: every value fits
  const bool leading = pattern.startsWith(u'*');
  const bool trailing = pattern.endsWith(u'*');
  if (leading && trailing) return value.contains(Trim(pattern.mid(1, pattern.size() - 2)));
  if (leading) {
    const QString end = Trim(pattern.mid(1));
    return value.right(end.size()) == end;
  }
  if (trailing) {
    const QString start = Trim(pattern.left(pattern.size() - 1));
    return value.left(start.size()) == start;
  }
  return value == pattern;
}

}  // namespace

QString CleanCriteria(const QString& text) {
  QString cleaned = text;
  cleaned.remove(u'\'');
  cleaned.remove(u'"');
  cleaned.remove(u';');
  cleaned = Trim(cleaned);
  cleaned.replace(u'\r', u' ');
  cleaned.replace(u'\n', u' ');
  return Trim(cleaned);
}

// For "A = 1 AND B = 2 OR C = 3" the sections are ("A = 1", "AND"), ("B = 2", "OR") and ("C = 3",
// ""). Empty text yields none, and a trailing connector stays on the last section.
std::vector<CriteriaSection> SplitSections(const QString& text) {
  static const QString kAnd = QStringLiteral(" AND ");
  static const QString kOr = QStringLiteral(" OR ");
  std::vector<CriteriaSection> sections;
  QString remaining = text;
  while (!remaining.isEmpty()) {
    const int at = remaining.indexOf(kAnd);
    const int ot = remaining.indexOf(kOr);
    if (at < 0 && ot < 0) {
      sections.push_back({remaining, QString()});
      break;
    }
    const bool andFirst = ot < 0 || (at >= 0 && at < ot);
    const int position = andFirst ? at : ot;
    const QString& connector = andFirst ? kAnd : kOr;
    sections.push_back({Trim(remaining.left(position)), Trim(connector)});
    remaining = Trim(remaining.mid(position + connector.size()));
  }
  return sections;
}

const std::vector<CriteriaOperator>& CriteriaOperators() {
  // ">=" and "<=" come before "=", "<" and ">", and each NOT form comes before IN or LIKE, so a
  // search in this order does not match an operator as its shorter part.
  static const std::vector<CriteriaOperator> operators = {
      {1, QStringLiteral(">="), QStringLiteral(">=")},
      {2, QStringLiteral("<="), QStringLiteral("<=")},
      {3, QStringLiteral("!="), QStringLiteral("!=")},
      {4, QStringLiteral("<>"), QStringLiteral("<>")},
      {5, QStringLiteral("="), QStringLiteral("=")},
      {6, QStringLiteral("<"), QStringLiteral("<")},
      {7, QStringLiteral(">"), QStringLiteral(">")},
      {8, QStringLiteral(" NOT IN "), QStringLiteral("NOT IN")},
      {9, QStringLiteral(" IN "), QStringLiteral("IN")},
      {10, QStringLiteral(" NOT LIKE "), QStringLiteral("NOT LIKE")},
      {11, QStringLiteral(" LIKE "), QStringLiteral("LIKE")},
  };
  return operators;
}

bool OperatorHolds(int number, const QString& value, const QString& literal) {
  switch (number) {
    case 1:
      return value >= literal;
    case 2:
      return value <= literal;
    case 3:
    case 4:
      return value != literal;
    case 5:
      return value == literal;
    case 6:
      // Only the value's first literal.size() characters are compared, so a value that starts with
      // the literal is neither less nor greater: "ABCD" against "AB" fails both.
      return value.left(literal.size()) < literal;
    case 7:
      return value.left(literal.size()) > literal;
    case 8:
      return !ListItems(literal).contains(value.toUpper());
    case 9:
      return ListItems(literal).contains(value.toUpper());
    case 10:
      return !FitsPattern(value, literal);
    case 11:
      return FitsPattern(value, literal);
    default:
      return false;
  }
}

}  // namespace amb
