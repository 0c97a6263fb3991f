#pragma once
// Reads that a step needs together, sent as one statement: each read is a scalar subquery and the
// statement answers one row with a column per read, in order.
#include <QStringBuilder>
#include <QStringList>

#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"

namespace amb {

// "SELECT (<read 1>), (<read 2>), ..." with the FROM clause an Oracle library needs for a
// statement without a table.
inline QString ScalarRowSql(const SharedState& state, const QStringList& reads) {
  const QString select = u"SELECT (" % reads.join(QStringLiteral("), (")) % u')';
  return IsOracle(state) ? select + QStringLiteral(" FROM DUAL") : select;
}

}  // namespace amb
