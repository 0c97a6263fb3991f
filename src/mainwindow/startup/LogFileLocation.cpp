#include "common/SharedState.h"
#include "mainwindow/startup/GeneralSettings.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

QString FindLogFile(SharedState& state, const host::Environment& environment) {
  state.TempFolder = environment.Variable(QStringLiteral("TEMP"));
  if (state.TempFolder.isEmpty()) state.TempFolder = environment.ProgramFolder();
  const QString defaultPath = state.TempFolder + QStringLiteral("/Ambrellis_Maintenance.LOG");
  state.LogFilePath = GeneralSetting(state, kProductName, QStringLiteral("LogFile"), defaultPath);
  if (state.LogFilePath.isEmpty()) state.LogFilePath = defaultPath;
  return state.LogFilePath;
}

}  // namespace amb
