#pragma once
// Drops and re-creates the two queue triggers in the connected library, after bringing the queue
// table up to date. The user chooses whether changed profiles are queued as well as new ones; the
// choice is fixed into the trigger's text.
#include <QString>

namespace amb {

struct SharedState;

// True only when both triggers were created and the catalogue has them, over a queue table whose
// optional columns are all in place and registered. The triggers name only the columns the table
// really has; an Oracle trigger that did not compile is dropped again, so that no save fails on it.
// False when no engine is known, the queue table is missing, or an error was raised.
bool BuildTriggers(SharedState& state);

}  // namespace amb
