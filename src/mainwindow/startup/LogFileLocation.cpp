// Where the program's temporary folder and log file are, worked out at start-up.
#include "common/Log.h"
#include "common/SharedState.h"
#include "mainwindow/startup/GeneralSettings.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

QString FindLogFile(SharedState& state, const host::Environment& environment) {
  state.Program.TempFolder = host::TemporaryFolder(environment);
  const QString defaultPath = state.Program.TempFolder + QStringLiteral("/Ambrellis_Maintenance.LOG");
  state.Program.LogFilePath = GeneralSetting(state, kProductName, QStringLiteral("LogFile"), defaultPath);
  if (state.Program.LogFilePath.isEmpty()) state.Program.LogFilePath = defaultPath;
  WritePendingLogLines(state);
  return state.Program.LogFilePath;
}

}  // namespace amb
