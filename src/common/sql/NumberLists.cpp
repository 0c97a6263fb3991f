/*
 * Splits the numbers, in order, into comma-joined lists of at most limit numbers each: with limit
 * 2, the numbers 1, 2, 3 give "1, 2" and "3".
 */
#include "common/sql/NumberLists.h"

#include "common/TextSemantics.h"

namespace amb {

QStringList NumberLists(const std::vector<int>& numbers, int limit) {
  QStringList lists;
  QStringList current;
  for (int number : numbers) {
    current << FormatWhole(number);
    if (current.size() == limit) {
      lists << current.join(QStringLiteral(", "));
      current.clear();
    }
  }
  // The shorter last list goes in here; with no numbers at all, no list is made.
  if (!current.isEmpty()) lists << current.join(QStringLiteral(", "));
  return lists;
}

}  // namespace amb
