#pragma once
// Drops and re-creates the two queue triggers in the connected library, after bringing the queue
// table up to date. The user chooses whether changed profiles are queued as well as new ones; the
// choice is fixed into the trigger's text.
#include <QString>

namespace amb {

struct SharedState;

// Oracle: true when the last trigger create that ran was accepted. Other engines: true only when
// the folder-item trigger was created and found in the catalogue. False when no engine is known,
// the queue table is missing, or an error was raised.
bool BuildTriggers(SharedState& state);

}  // namespace amb
