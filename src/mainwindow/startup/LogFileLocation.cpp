#include "common/SharedState.h"
#include "mainwindow/startup/GeneralSettings.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

QString FindLogFile(SharedState& state, const host::Environment& environment) {
  state.Program.TempFolder = environment.Variable(QStringLiteral("TEMP"));
  if (state.Program.TempFolder.isEmpty()) state.Program.TempFolder = environment.ProgramFolder();
  const QString defaultPath = state.Program.TempFolder + QStringLiteral("/Ambrellis_Maintenance.LOG");
  state.Program.LogFilePath = GeneralSetting(state, kProductName, QStringLiteral("LogFile"), defaultPath);
  if (state.Program.LogFilePath.isEmpty()) state.Program.LogFilePath = defaultPath;
  return state.Program.LogFilePath;
}

}  // namespace amb
