#pragma once
// The columns the connected library's queue table really has, read from the database's catalogue
// (the data dictionary may list a column an ALTER never made, or miss one it did).
#include <QStringList>
#include <optional>

#include "common/sql/OwnTables.h"

namespace amb {

struct SharedState;

// The queue table's column names in upper case; none when the catalogue could not be read. An
// empty list: the table is not there.
std::optional<QStringList> QueueTableColumns(SharedState& state);

// True when the table is registered as it is: one DOCSTABLE row, and one DOCSCOLUMN row for each of
// its columns and for nothing else. False also when the catalogue or the dictionary cannot be read.
bool RegisteredAsItStands(SharedState& state, const QString& table);

}  // namespace amb
