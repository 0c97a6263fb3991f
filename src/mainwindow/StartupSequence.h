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

struct StartupServices {
  host::Environment& environment;
  host::ProgramLauncher& launcher;
};

// Runs the start-up on the hidden main window; true when the window is shown and ready (and any run
// that "/G" started has returned). False only where ending the process is left to the caller.
bool RunStartupSequence(DMMain& window, SharedState& state, StartupServices& services,
                        const QStringList& arguments);

}  // namespace amb
