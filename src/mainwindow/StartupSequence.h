#pragma once
// The program's start: texts, settings, window place, command line and run options, then the main
// window is shown. The DM session, the trees and the run started by "/G" join this sequence as
// they are built.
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

// Runs the start-up on the hidden main window; true when the window is shown and ready.
bool RunStartupSequence(DMMain& window, SharedState& state, StartupServices& services,
                        const QStringList& arguments);

}  // namespace amb
