#pragma once
// A statement whose refusal is said rather than judged: why the database did not take it, in its own
// words, for a warning that names the object, the reason and what the library does without it.
#include <QString>
#include <optional>

namespace amb {

struct SharedState;

// Runs a statement whose rows nobody reads: nothing when the database took it, else why not (the
// database's own words, or that the statement did not run).
std::optional<QString> RunForRefusal(SharedState& state, const QString& statement);

}  // namespace amb
