#pragma once
// Commands that change the connected library or what the run reads from it (library set-up, the
// rules import, switching the library from the Libraries menu) wait until no run is in progress:
// the run works that library at the same moment, and the window answers the user during a run's
// waits and status updates.
#include <QString>

namespace amb {

struct SharedState;

// True when the command named `command` may run now. While a run or another long operation is in
// progress it is refused: a box and a warning in the log say so.
bool LibraryChangeAllowed(SharedState& state, const QString& command);

}  // namespace amb
