#include "mainwindow/StartupSequence.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <exception>
#include <optional>

#include "common/FolderAdvice.h"
#include "common/Log.h"
#include "common/MachineName.h"
#include "common/MessageBoxes.h"
#include "common/MonitorLink.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StandardError.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/library/ProgramEnd.h"
#include "common/library/SessionGuard.h"
#include "common/library/SessionStart.h"
#include "files/UserFile.h"
#include "files/WholeFile.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/ExitAndCancel.h"
#include "mainwindow/RulesTree.h"
#include "mainwindow/SplashWindow.h"
#include "mainwindow/StartupChecks.h"
#include "mainwindow/UnattendedBoxes.h"
#include "mainwindow/startup/CommandLine.h"
#include "mainwindow/startup/GeneralSettings.h"
#include "mainwindow/startup/InstanceLock.h"
#include "mainwindow/startup/StartupSettings.h"
#include "platform/host/MachineRegistry.h"
#include "widgets/PlainTexts.h"

namespace amb {

namespace {

// Nobody answers a box in an unattended start: from the first step to the end of its run. A start
// with "/X" ends as soon as it is done, so nobody is there to answer its boxes either.
bool UnattendedStart(const QString& commandLine) {
  return HasSwitch(commandLine, QStringLiteral("/G")) || HasSwitch(commandLine, QStringLiteral("/X"));
}

// Where the installation's client identifier comes from.
constexpr char kClientNameVariable[] = "AMBRELLIS_CLIENT";

// A step that could not be done: the error block's number, source and description.
struct StartupFailure {
  int64_t Number = 0;
  QString Source;
  QString Description;
};
using StepResult = std::optional<StartupFailure>;

QString LongDate(const QDateTime& moment) {
  return QLocale::system().toString(moment.date(), QLocale::LongFormat);
}

// A folder no file can be written in keeps neither a setting nor the lock of the running copy: said
// once, before anything tries, with the step that fits the reason.
QString UnwritableSettingsFolder(const QString& folder) {
  int error = 0;
  const QString why = WhyNoFileCanBeMade(folder + QStringLiteral("/.write-check"), &error);
  if (why.isEmpty()) return {};
  const QString step = StepToMakeWritable(error);
  const QString other = QStringLiteral(
      "name one this user may write in with AMBRELLIS_SETTINGS_DIR (see the "
      "README's section Environment)");
  return QStringLiteral("Error: The settings folder %1 cannot be written (%2) - %3 cannot start. %4")
      .arg(folder, why, kProductName,
           step.isEmpty() ? other.left(1).toUpper() + other.mid(1) : step + QStringLiteral(", or ") + other);
}

// A settings file that cannot be used would give every option its default, and a run with them
// would save them over the user's: the start ends instead and says which file and why. Without its
// folder no setting can be kept at all.
QString UnusableSettings(const SharedState& state) {
  if (!state.Settings) return {};
  if (const QString& fault = state.Settings->FolderFault(); !fault.isEmpty())
    return QStringLiteral(
               "Error: The settings folder %1 cannot be made (%2) - %3 cannot start. Make the "
               "folder, or name one this user may write in with AMBRELLIS_SETTINGS_DIR (see "
               "the README's section Environment)")
        .arg(state.Settings->Folder(), fault, kProductName);
  if (const QString fault = UnwritableSettingsFolder(state.Settings->Folder()); !fault.isEmpty())
    return fault;
  for (const QString& application : {kProductName, kTrelApplication}) {
    const QString fault = state.Settings->Unusable(application);
    if (!fault.isEmpty())
      return QStringLiteral("Error: The settings file %1 cannot be used (%2) - %3 cannot start")
          .arg(state.Settings->FilePath(application), fault, kProductName);
  }
  return {};
}

// A machine registry file that is there but cannot be read would be taken for a machine without the DM
// client: the start ends instead, naming the file, the reason and what to do.
QString UnusableRegistryFile() {
  const QString file = host::MachineRegistryFile();
  const QString fault = host::UnusableMachineRegistry(file);
  if (fault.isEmpty()) return {};
  return QStringLiteral("Error: The machine registry file %1 cannot be used (%2) - %3 cannot start")
      .arg(file, fault, kProductName);
}

// A line edited into a settings file by hand that says nothing is skipped, and the user learns
// which, wherever the start was made from.
void WarnOfSkippedSettingsLines(SharedState& state) {
  if (!state.Settings) return;
  for (const QString& application : {kProductName, kTrelApplication}) {
    for (const QString& line : state.Settings->SkippedLines(application)) {
      const QString text =
          QStringLiteral(
              "Warning: The settings file %1 has a line that is neither a section, a key nor a "
              "comment, which is skipped: %2")
              .arg(state.Settings->FilePath(application), line);
      WriteLogAlways(state, text);
      WriteStandardError(text);
    }
  }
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

// "/P" removes the file named by the setting itself; the dated files are left alone. A file that
// is there and cannot be removed stops the start, and so does another user's in a shared folder
// (the temporary folder is the default one), which is not this user's to take away.
StepResult PurgeLogFile(SharedState& state) {
  const QString& path = state.Program.LogFilePath;
  if (!HasSwitch(state.Program.CommandLine, QStringLiteral("/P")) || !QFileInfo(path).isFile())
    return std::nullopt;
  FileRefusal refusal;
  if (RemoveFile(path, &refusal)) return std::nullopt;
  if (!refusal.strangers)
    return StartupFailure{QFileDevice::RemoveError, QStringLiteral("Form_Load"),
                          refusal.reason + QStringLiteral(": ") + path};
  const QString said = QStringLiteral("The log file %1 cannot be purged (%2)").arg(path, refusal.Said());
  WriteStandardError(QStringLiteral("Error: ") + said);
  return StartupFailure{QFileDevice::RemoveError, QStringLiteral("Form_Load"), said};
}

void LogStartLine(SharedState& state) {
  const QDateTime now = state.Now();
  WriteLog(state, kProductName + QStringLiteral(" Build ") + state.Program.BuildNumber +
                      QStringLiteral(" (") + state.Program.BuildDateText +
                      QStringLiteral(") initiating startup on ") + LongDate(now) + QStringLiteral(" at ") +
                      QLocale::system().toString(now.time(), QLocale::LongFormat) +
                      QStringLiteral(" using DM ") + state.Program.DmClientVersion +
                      QStringLiteral(" patch ") + state.Program.DmClientPatchLevel);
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

// A splash that a key or a click has closed already is simply gone; closing is never a reason to
// stop.
void CloseSplash(QPointer<SplashWindow>& splash) {
  try {
    if (splash) {
      splash->close();
      splash->deleteLater();
    }
  } catch (...) {
  }
}

void LogCompletedLine(SharedState& state) {
  const QDateTime now = state.Now();
  // "Ap": the system's own AM/PM designator as it is written (QTime::toString would give English).
  WriteLog(state, state.Program.AppTitle + QStringLiteral(" completed startup sequence on ") + LongDate(now) +
                      QStringLiteral(" at ") +
                      QLocale::system().toString(now.time(), QStringLiteral("hh:mm:ss Ap")));
  WriteLog(state, EqualsLine());
}

// The window's edges as "General"/"Top" and "Left" say; without them it stays where it is.
void MoveToStoredEdges(DMMain& window, SharedState& state) {
  const QRect outer = window.OuterGeometryTwips();
  const int top =
      ClampToInt(Val(GeneralSetting(state, kProductName, QStringLiteral("Top"), FormatWhole(outer.y()))));
  const int left =
      ClampToInt(Val(GeneralSetting(state, kProductName, QStringLiteral("Left"), FormatWhole(outer.x()))));
  if (top != outer.y() || left != outer.x())
    window.SetOuterGeometryTwips(QRect(left, top, outer.width(), outer.height()));
}

class Startup {
 public:
  Startup(DMMain& window, SharedState& state, StartupServices& services, const QStringList& arguments)
      : window_(window), state_(state), services_(services), arguments_(arguments) {}

  bool Run() {
    bool sessionStarted = false;
    StepResult failure;
    try {
      failure = Prepare();
      if (lock_ == InstanceLock::Outcome::HeldByAnother) return RefuseSecondCopy();
      if (lock_ == InstanceLock::Outcome::Failed) return RefuseWithoutLock();
      if (!settingsFault_.isEmpty()) return EndAtOnce(settingsFault_, 1);
      if (!failure) {
        sessionStarted = StartFusion(state_);
        if (sessionStarted) failure = BuildSessionViews();
      }
    } catch (const std::exception& e) {
      failure = StartupFailure{0, QStringLiteral("Form_Load"), QString::fromLocal8Bit(e.what())};
    } catch (...) {
      failure = StartupFailure{0, QStringLiteral("Form_Load"), QString()};
    }
    // Before the switches, which are this copy's changes; again once the window has taken its place.
    TakeEndSettingsAsShown(state_);
    if (failure) return Stop(&*failure);
    if (!sessionStarted) return Stop(nullptr);
    ShowMainWindow();
    TakeEndSettingsAsShown(state_);
    ApplySwitches();
    return true;
  }

 private:
  // Steps 1 to 17: texts, settings, splash, window place, command line, log and run options.
  StepResult Prepare() {
    window_.SetStatusWindow(&window_);
    SetProgramTexts(state_);
    state_.Program.ClientName = services_.environment.Variable(QLatin1String(kClientNameVariable));
    // Before any setting is read or written; the refusal goes to the log the settings' defaults name.
    settingsFault_ = UnusableSettings(state_);
    if (settingsFault_.isEmpty()) settingsFault_ = UnusableRegistryFile();
    if (!settingsFault_.isEmpty()) {
      FindLogFile(state_, services_.environment);
      return std::nullopt;
    }
    WarnOfSkippedSettingsLines(state_);
    ApplyTimestampOption(state_);
    SaveProgramPath(state_, services_.environment);
    Skippable([&] { RegisterComponentsOnce(state_, services_.environment, services_.launcher); });
    state_.Program.MachineName = GetMachineName();
    window_.SetBusyPointer(true);
    window_.setEnabled(false);
    window_.PumpEvents();
    SetBuildDateAndNumber(state_);
    ReadDmClientVersion(state_);
    state_.Library.OwnerName = QStringLiteral("DOCSADM");
    splash_ = ShowSplash(window_, state_);
    PlaceWindow(window_, state_);
    Status(window_, QStringLiteral("Getting Command Line Parameters"));
    state_.Program.CommandLine = CommandLineText(arguments_);
    window_.ButtonLogDir->setToolTip(TipAsTyped(FindLogFile(state_, services_.environment)));
    // Before anything of the running copy's is touched: its log, its options, its queues.
    if (services_.instance && state_.Settings) {
      lock_ = services_.instance->Acquire(state_.Settings->Folder(), state_.Program.MachineName);
      if (lock_ != InstanceLock::Outcome::Held) return std::nullopt;
    }
    if (StepResult failure = PurgeLogFile(state_)) return failure;
    Status(window_, QStringLiteral("Retrieving basic configuration settings"));
    LoadRunOptions(state_);
    state_.Session.RunOptionsLoaded = true;
    Status(window_, QStringLiteral("Connecting to OpenText eDOCS ") + state_.Program.DmClientVersion +
                        QStringLiteral(" patch ") + state_.Program.DmClientPatchLevel);
    LogStartLine(state_);
    state_.Session.MainWindowHandle = static_cast<quintptr>(window_.winId());
    return std::nullopt;
  }

  // Steps 19 to 27, once the session is up: screen lock, trees and menus, rights, monitor.
  StepResult BuildSessionViews() {
    state_.Run.ScreenLocked = ScreenLockFromSwitches(state_.Program.CommandLine, state_.Run.ScreenLocked);
    Status(window_, QStringLiteral("Checking Lock Status"));
    window_.ApplyScreenLock();
    FillPauseDays(window_, state_);
    const int libraries = IsSet(state_.Session.LibsObject) ? state_.Session.LibsObject->Count() : 0;
    Status(window_, QStringLiteral("Setting %1 Libraries").arg(FormatWhole(libraries)));
    ShowFolderDocTypesEntry(state_);
    FillLibraries(window_, state_);
    CheckUserRights(state_);
    if (libraries == 1) window_.RemoveLibraryColumn();
    const QString current = ConnectedLibraryName(state_);
    Status(window_, QStringLiteral("Activating the main form with current library ") + current);
    MonitorHeartbeat(state_);
    state_.Run.MonitorLinkArmed = true;
    if (state_.Monitor) state_.Monitor->InitMonitorMessages();
    SaveGeneralSetting(state_, kProductName, QStringLiteral("IsRunning"), QStringLiteral("0"));
    return std::nullopt;
  }

  // Steps 28 to 35.
  void ShowMainWindow() {
    CloseSplash(splash_);
    FindReadmeAndMail(state_, services_.environment);
    ShowClientFunctionsEntry(state_);
    window_.SetStatusWindow(&window_);
    MoveToStoredEdges(window_, state_);
    window_.show();
    window_.setEnabled(true);
    window_.activateWindow();
    window_.PumpEvents();
    window_.LabelStatus->setText(QStringLiteral("Waiting for user input"));
    window_.SetBusyPointer(false);
    MonitorHeartbeat(state_);
    LogCompletedLine(state_);
    window_.Button_Go->setFocus();
  }

  // Steps 36 to 39: the option switches change the controls only; "/G" presses Go and the start
  // ends when the run returns.
  void ApplySwitches() {
    ApplyOptionSwitches(state_);
    if (HasSwitch(state_.Program.CommandLine, QStringLiteral("/G"))) window_.Button_Go->click();
  }

  // The failure path: the session's own box was shown already, any other failure gets its error
  // block; then the program ends through the window's closing.
  bool Stop(const StartupFailure* failure) {
    if (failure) {
      LogError(state_, failure->Number, failure->Source, failure->Description);
      WriteLog(state_, DashLine());
      QString status = window_.StatusText();
      if (Trim(status).isEmpty()) status = QStringLiteral("Starting ") + kProductName;
      ShowMessage(state_, kProductName + QStringLiteral(" stopped at point where the program was ") + status,
                  BoxIcon::Critical);
    } else {
      ShowMessage(state_,
                  QStringLiteral("Error: Unable to start the DM %1 (patch %2) application - I will end the "
                                 "program now")
                      .arg(state_.Program.DmClientVersion, state_.Program.DmClientPatchLevel),
                  BoxIcon::Critical);
      WriteLog(state_, DashLine());
    }
    state_.Session.ExitCode = 1;
    Form_Unload(window_, state_);
    // Only reached where ending the process is left to the caller (tests).
    CloseSplash(splash_);
    window_.SetStatusWindow(&window_);
    window_.SetBusyPointer(false);
    return false;
  }

  // Another copy runs for this user and machine: this one says so and ends at once, without the
  // program end, which would save this copy's empty window state over the running copy's settings.
  // A settings folder shared between machines holds the lock of a copy on another host as well.
  bool RefuseSecondCopy() {
    const QString host = services_.instance->HolderHost();
    const QString where = host.isEmpty() || host == QSysInfo::machineHostName()
                              ? QStringLiteral("on this machine")
                              : QStringLiteral("on host ") + host;
    return EndAtOnce(
        QStringLiteral("Error: %1 is already running for this user %2 - this copy ends now (lock "
                       "file %3)")
            .arg(kProductName, where, services_.instance->Path()),
        kAnotherCopyRunningExitCode);
  }

  // Without its lock this copy cannot tell whether another one runs: it ends as the second copy
  // does, as a start that failed.
  bool RefuseWithoutLock() {
    QString text = QStringLiteral("Error: Unable to make the lock file in %1 (%2) - %3 cannot start")
                       .arg(state_.Settings->Folder(), services_.instance->Error(), kProductName);
    if (!services_.instance->Step().isEmpty()) text += QStringLiteral(". ") + services_.instance->Step();
    return EndAtOnce(text, 1);
  }

  bool EndAtOnce(const QString& text, int exitCode) {
    LogWithDash(state_, text);
    // An unattended start's box goes there by itself. The start may end before it has read its
    // command line into the state.
    if (!UnattendedStart(CommandLineText(arguments_))) WriteStandardError(text);
    ShowMessage(state_, text, BoxIcon::Critical);
    CloseSplash(splash_);
    window_.SetStatusWindow(&window_);
    window_.SetBusyPointer(false);
    state_.Session.ExitCode = exitCode;
    if (state_.Session.EndProcess) state_.Session.EndProcess(state_.Session.ExitCode);
    return false;
  }

  DMMain& window_;
  SharedState& state_;
  StartupServices& services_;
  const QStringList& arguments_;
  QPointer<SplashWindow> splash_;
  InstanceLock::Outcome lock_ = InstanceLock::Outcome::Held;
  QString settingsFault_;  // why a settings file or the machine registry file cannot be used
};

}  // namespace

bool RunStartupSequence(DMMain& window, SharedState& state, StartupServices& services,
                        const QStringList& arguments) {
  UnattendedBoxes unattended(state, UnattendedStart(CommandLineText(arguments)));
  return Startup(window, state, services, arguments).Run();
}

}  // namespace amb
