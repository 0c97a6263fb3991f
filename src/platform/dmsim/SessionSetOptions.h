#pragma once
// The SET options of a SQL Server session that change nothing the simulator keeps, in a batch and
// in a trigger's body alike (internal to the simulator).
#include <QString>

namespace amb::dmsim::detail {

// `upper`: the option's name, upper-cased.
bool IsHarmlessSetOption(const QString& upper);

}  // namespace amb::dmsim::detail
