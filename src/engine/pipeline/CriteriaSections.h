#pragma once
// How a rule's criteria, once the document's values stand in them, are cut into sections and
// tested: connectors " AND " / " OR " without grouping, eleven operators compared as text.
#include <QString>
#include <vector>

namespace amb {

struct CriteriaSection {
  QString Text;
  QString Connector;  // "AND", "OR", or empty for the last section
};

// The criteria text as the substitution left it, without quotes and ";", on one line.
QString CleanCriteria(const QString& text);

std::vector<CriteriaSection> SplitSections(const QString& text);

// The operators in the order they are searched for, numbered from 1.
struct CriteriaOperator {
  int Number;
  QString SearchedAs;
  QString LoggedAs;
};
const std::vector<CriteriaOperator>& CriteriaOperators();

// Whether `value` (left of the operator) and `literal` (right of it) pass the operator's test; both
// are upper case and trimmed.
bool OperatorHolds(int number, const QString& value, const QString& literal);

}  // namespace amb
