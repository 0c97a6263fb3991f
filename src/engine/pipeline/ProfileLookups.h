#pragma once
// The reads that both the rules' criteria and the folder templates make of a document's values: one
// value by key, a column's foreign table, and the keyword values of a multi-value column.
#include <QString>

#include "common/LookupCaches.h"
#include "common/library/LibraryFacts.h"

namespace amb {

struct SharedState;

// The result of "SELECT Column FROM [OWNER].Table WHERE KeyColumn = KeyValue", trimmed, and as the
// column stores it (the like documents of a value are those that store it alike): empty when no row
// came back. Failed when the statement failed, or when it was not sent because a name is not plain
// or the key is not a whole number (the engine would refuse such a key as well).
struct LinkValue {
  QString Value;
  QString Stored;
  bool Failed = false;
};
LinkValue ReadLinkValue(SharedState& state, const QString& column, const QString& table,
                        const QString& keyColumn, const QString& keyValue);

// The column's facts from ForeignColumnCache, or from the data dictionary (then cached for the
// program's life). `learned` tells which.
struct ColumnFacts {
  ForeignColumn Facts;
  bool Learned = false;
};
ColumnFacts FindForeignColumn(SharedState& state, const QString& table, const QString& column);

// The document's keyword values of a multi-value profile column, in the order the database gives
// them, joined by ";"; empty when it has none.
QString MultiValueList(SharedState& state, const QString& column, int Docnumber);

}  // namespace amb
