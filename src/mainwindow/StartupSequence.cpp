#include "mainwindow/StartupSequence.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "common/Log.h"
#include "common/MachineName.h"
#include "common/MonitorLink.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/SplashWindow.h"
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

// A progress text on the status window, not logged. Pending events run, so that the splash
// repaints and a key or a click on it is handled now.
void Status(DMMain& window, const QString& text) {
  window.SetStatusText(text);
  window.PumpEvents();
}

// The splash carries the progress texts until the main window is shown.
QPointer<SplashWindow> ShowSplash(DMMain& window, const SharedState& state) {
  window.PumpEvents();
  QPointer<SplashWindow> splash = new SplashWindow(&window);
  window.SetStatusWindow(splash);
  splash->FillVersionTexts(state);
  splash->show();
  splash->activateWindow();
  splash->setFocus();
  Status(window, QStringLiteral("One moment..."));
  return splash;
}

// A splash that a key or a click has closed already is simply gone.
void CloseSplash(QPointer<SplashWindow>& splash) {
  if (splash) splash->close();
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
  QPointer<SplashWindow> splash = ShowSplash(window, state);
  PlaceWindow(window, state);
  Status(window, QStringLiteral("Getting Command Line Parameters"));
  state.CommandLine = CommandLineText(arguments);
  FindLogFileAndPurge(window, state, services);
  Status(window, QStringLiteral("Retrieving basic configuration settings"));
  LoadRunOptions(state);
  Status(window, QStringLiteral("Connecting to OpenText eDOCS ") + state.DmClientVersion +
                     QStringLiteral(" patch ") + state.DmClientPatchLevel);
  LogStartLine(state);

  state.ScreenLocked = ScreenLockFromSwitches(state.CommandLine, state.ScreenLocked);
  Status(window, QStringLiteral("Checking Lock Status"));
  window.ApplyScreenLock();
  MonitorHeartbeat(state);
  state.MonitorLinkArmed = true;
  if (state.Monitor) state.Monitor->InitMonitorMessages();
  if (state.Settings)
    state.Settings->SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("IsRunning"),
                                QStringLiteral("0"));
  CloseSplash(splash);
  FindReadmeAndMail(state, services.environment);

  window.SetStatusWindow(&window);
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
