#pragma once
// Reads a table's data-dictionary rows (DOCSCOLUMN) into a column table, follows its foreign keys
// into the tables they name and puts the entries in the order the statement kinds visit them.
#include <QString>
#include <optional>

#include "pickers/ColumnTable.h"

namespace amb {

struct SharedState;

// The column table of `table` for the upper-case `kind`, in visiting order; nothing when the
// dictionary gave no rows or no columns, or one of its reads was refused. Every query's result is released
// once read.
std::optional<ColumnTable> ReadColumnTable(SharedState& state, const QString& table, const QString& kind);

}  // namespace amb
