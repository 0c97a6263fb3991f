#pragma once
// Numbers written as the lists of SQL IN conditions.
#include <QStringList>
#include <vector>

namespace amb {

// The numbers as IN lists of at most `limit` numbers each ("1001, 1002, 1005"), in order: Oracle
// takes no more than 1,000 expressions in one list.
QStringList NumberLists(const std::vector<int>& numbers, int limit = 1000);

}  // namespace amb
