#pragma once
// Whether an index of the connected library is there, told apart from a probe that failed.
#include <QString>
#include <optional>

namespace amb {

struct SharedState;

// The name in a "CREATE [UNIQUE] INDEX name ON ..." statement.
QString IndexNameOf(const QString& createStatement);

// True or false from the catalogue; none when it could not be read.
std::optional<bool> IndexPresent(SharedState& state, const QString& name);

}  // namespace amb
