// The program `ambrellis`: reads the command line, checks for a display, starts the window system
// and the main window, and ends with the exit code a scheduler reads.
#include <QApplication>
#include <QScopeGuard>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "common/Log.h"
#include "common/MonitorLink.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/StandardError.h"
#include "common/library/ProgramEnd.h"
#include "mainwindow/AdminEntries.h"
#include "mainwindow/ConfigureEntry.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/ExitAndCancel.h"
#include "mainwindow/FolderToolEntries.h"
#include "mainwindow/GoEntry.h"
#include "mainwindow/LogMenuEntries.h"
#include "mainwindow/QtDialogs.h"
#include "mainwindow/RulesAndMonitorEntries.h"
#include "mainwindow/RulesTree.h"
#include "mainwindow/SetupMenuEntries.h"
#include "mainwindow/StartupSequence.h"
#include "mainwindow/WorkspaceToolEntries.h"
#include "mainwindow/startup/CommandLine.h"
#include "mainwindow/startup/DisplayCheck.h"
#include "mainwindow/startup/InstanceLock.h"
#include "platform/dmsim/Simulator.h"
#include "platform/dmsim/windows/SimWindows.h"
#include "platform/host/CredentialStore.h"
#include "platform/host/DesktopViewers.h"
#include "platform/host/Environment.h"
#include "platform/host/ProgramLauncher.h"
#include "platform/host/StationClaim.h"
#include "platform/host/StopSignals.h"
#include "platform/mail/SmtpMailer.h"

namespace {

// Set while the window system starts: a plugin that is installed but cannot open (a frame buffer or
// graphics device the session may not use) ends the start with the toolkit's fatal message.
QString startingPlatform;

// The toolkit's own messages reach standard error through the one helper that escapes what they
// quote (a variable's value, a folder's name). A platform without windows on screen (offscreen, for
// headless runs) warns each time the window is raised or given the focus, and a session without a
// runtime folder (a scheduled or remote start) gets one under /tmp; nothing is wrong, and standard
// error is kept for what is.
void ToolkitMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg && !startingPlatform.isEmpty()) {
    amb::WriteStandardError(amb::MissingDisplayText(amb::PlatformFailure(startingPlatform, message)));
    std::_Exit(1);
  }
  if (type == QtWarningMsg && (message.startsWith(QLatin1String("This plugin does not support")) ||
                               message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
    return;
  // A message of the toolkit's may end with its own line break; the line is ours to end.
  QString line = message;
  while (line.endsWith(u'\n')) line.chop(1);
  amb::WriteStandardError(line);
}

// The list of switches and the refusal of an unknown argument need no display, so both are answered
// before the window system is asked: the exit code when the program ends here.
std::optional<int> AnswerWithoutDisplay(const QStringList& rawArguments) {
  QString unknown;
  switch (amb::ReadCommandLineRequest(amb::WithoutWindowSystemOptions(rawArguments), &unknown)) {
    case amb::CommandLineRequest::Help:
      std::fputs(qPrintable(amb::SwitchesHelpText()), stdout);
      return 0;
    case amb::CommandLineRequest::Unknown:
      amb::WriteStandardError(QStringLiteral("unknown argument \"%1\"").arg(unknown));
      std::fprintf(stderr, "\n%s", qPrintable(amb::SwitchesHelpText()));
      return amb::kUnknownArgumentExitCode;
    case amb::CommandLineRequest::Start:
      break;
  }
  return std::nullopt;
}

// The toolkit would abort without a display; the cause and the way round are said instead. True
// when the window system may be started.
bool DisplayNamed(const QStringList& rawArguments) {
  if (const QString noDisplay = amb::MissingDisplay(rawArguments); !noDisplay.isEmpty()) {
    amb::WriteStandardError(amb::MissingDisplayText(noDisplay));
    return false;
  }
  qInstallMessageHandler(ToolkitMessages);
  startingPlatform = amb::ChosenPlatform(rawArguments);
  return true;
}

// A window system that started is not yet one that can show the window: a frame buffer that cannot
// be opened leaves no screen, a graphics device's makes no window the widgets can paint.
bool WindowCanShow() {
  if (const QString why = amb::WhyNoWindow(); !why.isEmpty()) {
    amb::WriteStandardError(amb::MissingDisplayText(amb::PlatformFailure(startingPlatform, why)));
    return false;
  }
  startingPlatform.clear();
  return true;
}

// The DM platform of this machine: the library simulator named by $AMBRELLIS_DM. Without it the
// session cannot start, which the start-up reports and ends in order; the start-up fails at its
// browser object, and the log keeps the reason as well.
std::unique_ptr<amb::dmsim::Simulator> OpenPlatform(amb::SharedState& state, amb::DMMain& window) {
  QString platformError;
  std::unique_ptr<amb::dmsim::Simulator> platform = amb::dmsim::Simulator::FromEnvironment(&platformError);
  if (!platform) {
    amb::WriteStandardError(QStringLiteral("no DM session: ") + platformError);
    amb::WriteLog(state, QStringLiteral("Error: No DM session: ") + platformError);
  }
  // The simulator's statement and client command logs are for tests: a long unattended run would
  // keep every statement it sent.
  if (platform) {
    platform->Hooks().LogStatements = false;
    platform->Hooks().LogClientCommands = false;
    // A stop request ends a statement's wait for a library another program holds.
    platform->Hooks().WaitBreaker = [] { return amb::host::FirstStopSignal() != 0; };
    amb::dmsim::InstallSimWindows(platform->Session(), &window);
  }
  state.Session.Dm = platform.get();
  return platform;
}

// The program end does not return: it ends the process once the monitor block and the libraries
// are let go, whatever work is suspended below it.
void SetProgramEnd(amb::SharedState& state, amb::SettingsStore& settings,
                   std::unique_ptr<amb::MonitorLink>& monitor,
                   std::unique_ptr<amb::dmsim::Simulator>& platform) {
  state.Session.EndProgramRequested = [&state] { amb::EndProgram(state); };
  state.Session.EndProcess = [&state, &settings, &monitor, &platform](int code) {
    state.Monitor = nullptr;
    monitor.reset();
    state.Session.Dm = nullptr;
    platform.reset();
    settings.Sync();
    std::fflush(nullptr);
    std::_Exit(code);
  };
}

// The machine's own services: its variables, the programs and viewers it starts, the stored
// passwords, the claims of the workstations and the mail.
struct HostServices {
  explicit HostServices(amb::SharedState& state) {
    state.Environment = &environment;
    state.Viewers = &viewers;
    state.Credentials = &credentials;
    state.Claims = &claims;
    // A send waits for the server outside the event loop: it looks at the stop signals itself.
    mailer.StopRequested = [] { return amb::host::FirstStopSignal() != 0; };
    mailer.TransferTimeoutSeconds =
        amb::mail::ExchangeLimitSeconds(environment.Variable(QStringLiteral("AMBRELLIS_MAIL_TIME_LIMIT")));
    state.Mail = &mailer;
  }
  amb::host::ProcessEnvironment environment;
  amb::host::DetachedProgramLauncher launcher;
  amb::host::DetachedViewerLauncher viewerLauncher;
  amb::host::DesktopViewers viewers{environment, viewerLauncher};
  amb::host::KeychainCredentialStore credentials{amb::kProductName};
  amb::host::StationClaims claims{amb::host::StationClaims::MachineFolder(environment)};
  amb::mail::SmtpMailer mailer;
};

// The menus, the rules tree and the buttons of the main window.
void ConnectEntries(amb::DMMain& window, amb::SharedState& state) {
  amb::ConnectLogAndHelpEntries(window, state);
  amb::ConnectSetupEntries(window, state);
  const amb::EditorUnloader unloadEditor = amb::ConnectConfigureEntry(window, state);
  amb::ConnectFolderToolEntries(window, state, unloadEditor);
  amb::ConnectWorkspaceToolEntries(window, state);
  amb::ConnectRulesTree(window, state);
  amb::ConnectRulesAndMonitorEntries(window, state);
  amb::ConnectAdminEntries(window, state);
  amb::ConnectExitAndCancel(window, state);
  // The name of the first stop signal, from the moment it came, before the event loop hands it on.
  amb::ConnectGoButton(window, state, [] {
    const int signal = amb::host::FirstStopSignal();
    return signal == 0 ? QString() : amb::host::StopSignalName(signal);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // A stop asked for while the program starts is kept, and ends the run before its first document.
  amb::host::CatchStopSignals();
  // A write beyond a file-size limit fails instead of ending the process: a log line that cannot be
  // written is skipped, and a settings file that cannot be saved whole keeps what it had.
  std::signal(SIGXFSZ, SIG_IGN);
  QStringList rawArguments;
  for (int i = 1; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
  if (const std::optional<int> answered = AnswerWithoutDisplay(rawArguments)) return *answered;
  if (!DisplayNamed(rawArguments)) return 1;
  QApplication app(argc, argv);
  if (!WindowCanShow()) return 1;
  amb::SettingsStore settings;
  amb::SharedState state;
  // Whoever runs the program learns of settings that could not be saved: the log and standard error.
  settings.SetSaveFailureReport([&state](const QString& text) {
    amb::WriteLogAlways(state, text);
    amb::WriteStandardError(text);
  });
  const auto unhookReport = qScopeGuard([&settings] { settings.SetSaveFailureReport({}); });
  amb::DMMain window(state);
  amb::QtDialogs dialogs(&window);
  // The window's pump shows the texts it holds before it paints.
  auto monitor = std::make_unique<amb::MonitorLink>([&window] { window.PumpEvents(); });
  state.Ui = &window;
  state.Dialog = &dialogs;
  state.Settings = &settings;
  state.Monitor = monitor.get();
  std::unique_ptr<amb::dmsim::Simulator> platform = OpenPlatform(state, window);
  SetProgramEnd(state, settings, monitor, platform);
  HostServices host(state);
  ConnectEntries(window, state);
  bool startupDone = false;
  amb::host::StopSignals stopSignals([&window, &state, &startupDone, &dialogs](int signal) {
    amb::EndOnStopRequest(window, state, startupDone, amb::host::StopSignalName(signal));
    // Nobody is left to answer: the box waiting now and every later one are closed as Cancel, and
    // the start, the run or the command in hand goes on to its end.
    dialogs.AnswerEveryBoxAsCancel();
  });
  amb::InstanceLock instance;
  amb::StartupServices services{host.environment, host.launcher, &instance};
  if (!amb::RunStartupSequence(window, state, services, app.arguments().mid(1)))
    return state.Session.ExitCode != 0 ? state.Session.ExitCode : 1;
  startupDone = true;

  // A run started by "/G" ends the program itself when "/X" is given; "/X" without a run ends it
  // as soon as it has started, and so does a stop asked for during the start.
  if (amb::HasSwitch(state.Program.CommandLine, QStringLiteral("/X")) || state.Session.EndAfterRun)
    amb::Form_Unload(window, state);
  return app.exec();
}
