#pragma once
// Reads that a step needs together, sent as one statement: each read is a scalar subquery and the
// statement answers one row with a column per read, in order.
#include <QStringList>

#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"

namespace amb {

// "SELECT (<read 1>), (<read 2>), ..." with the FROM clause an Oracle library needs for a
// statement without a table.
inline QString ScalarRowSql(const SharedState& state, const QStringList& reads) {
  qsizetype size = 32;
  for (const QString& read : reads) size += read.size() + 4;
  QString statement = SqlTextBuffer(size);
  statement.append(u"SELECT (");
  for (qsizetype i = 0; i < reads.size(); ++i) {
    if (i > 0) statement.append(u"), (");
    statement.append(reads[i]);
  }
  statement.append(u')');
  if (IsOracle(state)) statement.append(u" FROM DUAL");
  return statement;
}

}  // namespace amb
