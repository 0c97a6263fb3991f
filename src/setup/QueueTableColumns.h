#pragma once
// The columns the connected library's queue table really has, read from the database's catalogue
// (the data dictionary may list a column an ALTER never made, or miss one it did).
#include <QStringList>
#include <optional>

namespace amb {

struct SharedState;

// The queue table's column names in upper case; none when the catalogue could not be read. An
// empty list: the table is not there.
std::optional<QStringList> QueueTableColumns(SharedState& state);

}  // namespace amb
