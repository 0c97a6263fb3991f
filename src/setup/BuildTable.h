#pragma once
// Installs the system's tables in the connected library: the settings table when it is missing,
// the queue table (after asking when it exists) with its grants, indexes and the queue triggers,
// then the proxy, autobuilder and subscription tables where they are missing, and the
// client/matter/group table where the library knows clients and matters. Each table is registered
// in DOCSTABLE and DOCSCOLUMN. Nothing runs in a transaction: what ran before a failure stays.
#include <QString>

namespace amb {

struct SharedState;

// True when the set-up ran through. False when no engine is known, when the user declined to go
// on after a table was missing, when no system key could be had, when the trigger build failed
// (the other tables are still made) or on an unexpected error.
bool BuildTable(SharedState& state);

}  // namespace amb
