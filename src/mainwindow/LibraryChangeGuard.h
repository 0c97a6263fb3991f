#pragma once
// Commands that change the connected library or what the run reads from it (library set-up, the
// rules editor, export and import, the folder and workspace tools, switching the library from the
// Libraries menu) wait until no run or other long operation is in progress:
// the run works that library at the same moment, and the window answers the user during a run's
// waits and status updates.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

// True when the command named `command` may run now. While a run or another long operation is in
// progress it is refused: a warning in the log and a box that the run does not wait for say so.
bool LibraryChangeAllowed(SharedState& state, const QString& command);

// `click`, run only when LibraryChangeAllowed lets the command named `command` run.
std::function<void()> WhenNoRun(SharedState& state, const QString& command, std::function<void()> click);

}  // namespace amb
