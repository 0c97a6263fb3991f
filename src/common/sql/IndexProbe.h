#pragma once
// Indexes of the connected library: whether one is there (told apart from a probe that failed), and
// its drop.
#include <QString>
#include <optional>

namespace amb {

struct SharedState;

// The name in a "CREATE [UNIQUE] INDEX name ON ..." statement.
QString IndexNameOf(const QString& createStatement);

// True or false from the catalogue; none when it could not be read.
std::optional<bool> IndexPresent(SharedState& state, const QString& name);

// Drops an index of `table` where the engine has it; on Oracle the drop of a missing index fails.
QString DropIndexStatement(const QString& table, const QString& index, int engine);

}  // namespace amb
