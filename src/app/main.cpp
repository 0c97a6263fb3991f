#include <QApplication>

#include "common/MonitorLink.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/LogMenuEntries.h"
#include "mainwindow/QtDialogs.h"
#include "mainwindow/StartupSequence.h"
#include "mainwindow/startup/CommandLine.h"
#include "platform/host/DesktopViewers.h"
#include "platform/host/Environment.h"
#include "platform/host/ProgramLauncher.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  amb::SettingsStore settings;
  amb::SharedState state;
  amb::DMMain window(state);
  amb::QtDialogs dialogs(&window);
  amb::MonitorLink monitor([] { QCoreApplication::processEvents(); },
                           [&state] { return state.Now().time(); });
  state.Ui = &window;
  state.Dialog = &dialogs;
  state.Settings = &settings;
  state.Monitor = &monitor;

  amb::host::ProcessEnvironment environment;
  amb::host::DetachedProgramLauncher launcher;
  amb::host::DetachedViewerLauncher viewerLauncher;
  amb::host::DesktopViewers viewers(environment, viewerLauncher);
  state.Viewers = &viewers;
  amb::ConnectLogAndHelpEntries(window, state);
  amb::StartupServices services{environment, launcher};
  if (!amb::RunStartupSequence(window, state, services, app.arguments().mid(1))) return 1;

  // Without a run to wait for, "/X" ends the program as soon as it has started.
  if (amb::HasSwitch(state.CommandLine, QStringLiteral("/X"))) return 0;
  return app.exec();
}
