// The program folder recorded, and the program's path stored, at start-up.
#include "common/SharedState.h"
#include "mainwindow/startup/GeneralSettings.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

void SaveProgramPath(SharedState& state, const host::Environment& environment) {
  state.Program.ProgramFolder = environment.ProgramFolder();
  // Executables carry no extension here, so the path names the program file as it is.
  SaveGeneralSetting(state, kProductName, QStringLiteral("Path"),
                     state.Program.ProgramFolder + u'/' + environment.ProgramFileName());
}

}  // namespace amb
