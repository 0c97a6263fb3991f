#pragma once
// "Remove a Library": the queueing machinery leaves a chosen library. The two queue triggers go
// first, then the proxy table (when the library has no NEEDS_SECURING table) and the queue table,
// each with its data-dictionary rows. The rules and settings, the other tables and the
// folder-item indexes stay.
#include <QStringList>
#include <functional>

namespace amb {

struct SharedState;

// Drops the triggers and tables in the connected library. True when every object is gone
// afterwards, as the catalogue shows it (an object that was already missing counts as gone), but
// for a table of the program's name that another made: that one is left as it is, said, and named
// in `left`.
bool RemoveTableAndTrigger(SharedState& state, QStringList* left = nullptr);

// The handler of "MNAmbrellisRemove".
void MNAmbrellisRemove_Click(SharedState& state);

}  // namespace amb
