#pragma once
// The program's start: texts, settings, window place, command line and run options, the DM
// session, the trees and menus, the rights check and the monitor link; then the main window is
// shown, the option switches applied and, with "/G", Go pressed. A start that cannot go on ends the
// program through the window's closing.
#include <QStringList>

#include "platform/host/Environment.h"
#include "platform/host/ProgramLauncher.h"

namespace amb {

class DMMain;
struct SharedState;

class InstanceLock;

struct StartupServices {
  host::Environment& environment;
  host::ProgramLauncher& launcher;
  // Refuses a second running copy for this user and machine; none: no such check.
  InstanceLock* instance = nullptr;
};

// The exit code of a copy refused because another one runs for this user and machine.
constexpr int kAnotherCopyRunningExitCode = 2;

// Runs the start-up on the hidden main window; true when the window is shown and ready (and any run
// that "/G" started has returned). False only where ending the process is left to the caller.
bool RunStartupSequence(DMMain& window, SharedState& state, StartupServices& services,
                        const QStringList& arguments);

}  // namespace amb
