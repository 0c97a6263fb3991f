#pragma once
// The indexes the program adds to a library, told by their definition from an index of the same
// name that someone else made: the program's own is on the table its create statement names, with
// those key columns in that order and that uniqueness. Another's is never dropped, counted as the
// program's or made in the place of; each command that meets one says so once.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/sql/OwnTables.h"

namespace amb {

struct SharedState;

struct IndexShape {
  QString Name;
  QString Table;
  QStringList Columns;  // in upper case; an expression as "*", answered by the column the engine makes
  bool Unique = false;
};

// The index a "CREATE [UNIQUE] INDEX name ON [owner.]table (key, ...)" statement makes.
IndexShape ShapeOfIndex(const QString& createStatement);

// The indexes of that name in the connected library's schema, each with its table; none when the
// catalogue could not be read. (SQL Server names an index within its table, so there may be several.)
std::optional<std::vector<IndexShape>> CatalogueIndexes(SharedState& state, const QString& name);

// Who made the connected library's index of the shape's name; the other's definition goes to `other`.
TableMaker ProbeIndexMaker(SharedState& state, const IndexShape& shape, IndexShape* other = nullptr);

// Of the index `createStatement` makes.
TableMaker IndexMakerOf(SharedState& state, const QString& createStatement, IndexShape* other = nullptr);

// "a unique index on T (A, B)".
QString IndexDefinitionText(const IndexShape& index);

// The warning a command gives once of an index of the program's name that it did not make: `what`
// tells what the command does instead, `withoutIt` (when given) what the library does without the
// program's own, followed by the way to have it: rename or drop that index, then run "Re-install
// Triggers".
QString OtherIndexText(const QString& library, const IndexShape& found, const QString& what,
                       const QString& withoutIt = QString());

}  // namespace amb
