#include "mainwindow/StartupSequence.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QLocale>
#include <QScreen>

#include "common/Log.h"
#include "common/MachineName.h"
#include "common/MonitorLink.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/startup/CommandLine.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

namespace {

QString LongDate(const QDateTime& moment) {
  return QLocale::system().toString(moment.date(), QLocale::LongFormat);
}

void PlaceWindow(DMMain& window, const SharedState& state) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSizeF screenTwips(PixelsToTwips(screen->geometry().width()),
                           PixelsToTwips(screen->geometry().height()));
  const WindowPlacement placement = PlaceMainWindow(state, screenTwips, window.OuterGeometryTwips().size());
  window.setWindowState(Qt::WindowNoState);
  window.SetOuterGeometryTwips(QRect(static_cast<int>(placement.Left), static_cast<int>(placement.Top),
                                     static_cast<int>(placement.Width), static_cast<int>(placement.Height)));
}

void FindLogFileAndPurge(DMMain& window, SharedState& state, StartupServices& services) {
  window.ButtonLogDir->setToolTip(FindLogFile(state, services.environment));
  // "/P" removes the file named by the setting itself; the dated files are left alone.
  if (HasSwitch(state.CommandLine, QStringLiteral("/P")) && QFile::exists(state.LogFilePath))
    QFile::remove(state.LogFilePath);
}

void LogStartLine(SharedState& state) {
  const QDateTime now = state.Now();
  WriteLog(state, kProductName + QStringLiteral(" Build ") + state.BuildNumber + QStringLiteral(" (") +
                      state.BuildDateText + QStringLiteral(") initiating startup on ") + LongDate(now) +
                      QStringLiteral(" at ") + QLocale::system().toString(now.time(), QLocale::LongFormat) +
                      QStringLiteral(" using DM ") + state.DmClientVersion + QStringLiteral(" patch ") +
                      state.DmClientPatchLevel);
  WriteLog(state, EqualsLine());
}

void LogCompletedLine(SharedState& state) {
  const QDateTime now = state.Now();
  WriteLog(state, state.AppTitle + QStringLiteral(" completed startup sequence on ") + LongDate(now) +
                      QStringLiteral(" at ") + now.time().toString(QStringLiteral("hh:mm:ss AP")));
  WriteLog(state, EqualsLine());
}

}  // namespace

bool RunStartupSequence(DMMain& window, SharedState& state, StartupServices& services,
                        const QStringList& arguments) {
  window.SetStatusWindow(&window);
  SetProgramTexts(state);
  ApplyTimestampOption(state);
  SaveProgramPath(state, services.environment);
  RegisterComponentsOnce(state, services.environment, services.launcher);
  state.MachineName = GetMachineName();
  SetBuildDateAndNumber(state);
  ReadDmClientVersion(state);
  state.OwnerName = QStringLiteral("DOCSADM");
  PlaceWindow(window, state);
  state.CommandLine = CommandLineText(arguments);
  FindLogFileAndPurge(window, state, services);
  LoadRunOptions(state);
  LogStartLine(state);

  state.ScreenLocked = ScreenLockFromSwitches(state.CommandLine, state.ScreenLocked);
  window.ApplyScreenLock();
  MonitorHeartbeat(state);
  state.MonitorLinkArmed = true;
  if (state.Monitor) state.Monitor->InitMonitorMessages();
  if (state.Settings)
    state.Settings->SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("IsRunning"),
                                QStringLiteral("0"));
  FindReadmeAndMail(state, services.environment);

  window.show();
  window.setEnabled(true);
  window.activateWindow();
  MonitorHeartbeat(state);
  window.LabelStatus->setText(QStringLiteral("Waiting for user input"));
  LogCompletedLine(state);
  window.Button_Go->setFocus();
  ApplyOptionSwitches(state);
  return true;
}

}  // namespace amb
