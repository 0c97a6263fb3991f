/*
 * Brings the DM session up in a fixed order: browser object, application object, log-on, then the
 * libraries object and the connection to the current library. Each step runs only if the one
 * before it succeeded. The first three run their DM calls through Skippable and are then judged by
 * the object or token they left. The last runs inside a try that logs any exception as a failure.
 * Each failing step logs its line and shows a critical box through StartFailed. The status ends on
 * a started or not-started message, and then the main window's earlier caption is put back.
 */
#include "common/library/SessionStart.h"

#include <exception>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SessionGuard.h"

namespace amb {

namespace {

// The failing step's error line, shown to the user too: nothing can go on without a session.
bool StartFailed(SharedState& state, const QString& text) {
  WriteLog(state, text);
  ShowMessage(state, text, BoxIcon::Critical);
  return false;
}

QString CannotStart(const char* what) {
  return QStringLiteral("Error: ") + QLatin1String(what) + QStringLiteral(" - cannot start ") + kProductName;
}

QString CurrentLibraryName(SharedState& state) {
  if (!IsSet(state.Session.FusionApp)) return {};
  const dm::DmLibraryPtr current = state.Session.FusionApp->CurrentLibrary();
  return current ? current->Name() : QString();
}

bool StartBrowser(SharedState& state) {
  WriteLog(state, DashLine());
  ShowStatus(state, QStringLiteral("Starting DM Browser Object"));
  dm::DmBrowserObjectPtr browser;
  Skippable([&] {
    browser = state.Session.Dm ? state.Session.Dm->CreateBrowserObject() : nullptr;
    // The browser host is created only when the session has none, and it stays in the session for
    // later starts.
    if (!state.Session.BrowserHost && state.Session.Dm)
      state.Session.BrowserHost = state.Session.Dm->CreateBrowserHost();
    // A browser exists only when the DM root does, so the ClientGlobal call has a root here.
    if (browser) browser->Initialise(state.Session.BrowserHost, state.Session.Dm->ClientGlobal());
  });
  WriteLog(state, DashLine());
  if (!browser) return StartFailed(state, QStringLiteral("Error: Unable to start VMBrowser"));
  return true;  // the browser object is needed only while the session starts
}

bool CreateApplication(SharedState& state) {
  Skippable([&] {
    // The old application is dropped first, so a failed creation leaves none behind rather than a
    // stale one.
    state.Session.FusionApp.reset();
    ShowStatus(state, QStringLiteral("Creating Fusion Application Object"));
    state.Session.FusionApp = state.Session.Dm ? state.Session.Dm->CreateApplication() : nullptr;
    WriteLog(state, DashLine());
  });
  if (!IsSet(state.Session.FusionApp)) return StartFailed(state, CannotStart("Unable to set FUSION object"));
  return true;
}

bool LogOn(SharedState& state) {
  Skippable([&] {
    state.Session.FusionApp->Logon(state.Session.MainWindowHandle);
    ShowStatus(state, QStringLiteral("Logging on to DM Session library ") + CurrentLibraryName(state));
    state.Session.SessionToken = state.Session.FusionApp->SecurityToken();
    WriteLog(state, DashLine());
  });
  // A token made only of blanks counts as no token.
  if (!Trim(state.Session.SessionToken).isEmpty()) return true;
  StartFailed(state, CannotStart("Unable to set Fusion Security Token"));
  // Dropping the application makes a later CheckFusion see it as lost, and re-create it if the
  // caller is ConnectLibrary.
  state.Session.FusionApp.reset();
  return false;
}

// Steps that need the logged-on session; any unexpected failure in them ends the start.
bool TakeLibrariesAndConnect(SharedState& state, QString* connected) {
  ShowStatus(state, QStringLiteral("Setting Fusion Libraries Object"));
  state.Session.LibsObject = state.Session.FusionApp->Libraries();
  WriteLog(state, DashLine());
  if (!IsSet(state.Session.LibsObject)) return StartFailed(state, CannotStart("Unable to set Libs object"));

  ShowStatus(state, QStringLiteral("Identifying CurrentLibrary Object"));
  const dm::DmLibraryPtr current = state.Session.FusionApp->CurrentLibrary();
  if (!current) {
    WriteLog(state, DashLine());
    return StartFailed(state, CannotStart("Unable to identify CurrentLibrary object"));
  }
  *connected = current->Name();
  WriteLog(state, DashLine());
  ShowStatus(state, QStringLiteral("Connecting to current library ") + *connected);
  WriteLog(state, DashLine());
  // The start succeeds only if this connection does.
  return ConnectLibrary(state, *connected);
}

}  // namespace

bool StartFusion(SharedState& state) {
  // The main window's own status caption goes back onto the status window at the end.
  const QString caption = state.Ui ? state.Ui->Text(QStringLiteral("LabelStatus")) : QString();
  // Stays false after any failed step or caught exception.
  bool started = false;
  QString library;
  if (StartBrowser(state) && CreateApplication(state) && LogOn(state)) {
    try {
      started = TakeLibrariesAndConnect(state, &library);
    } catch (const std::exception& e) {
      // Exceptions are logged with number 0 under this function's name, and the start counts as
      // failed.
      LogError(state, 0, QStringLiteral("StartFusion"), QString::fromLocal8Bit(e.what()));
    } catch (...) {
      LogError(state, 0, QStringLiteral("StartFusion"), QString());
    }
  }
  if (started) {
    ShowStatus(state, kProductName + QStringLiteral(" started with connection to ") + library);
  } else {
    ShowStatus(state, kProductName + QStringLiteral(" NOT started in StartFusion function"));
  }
  WriteLog(state, EqualsLine());

  WriteLog(state, DashLine());
  if (state.Ui) {
    // Restores the caption read at the start, whatever the outcome, then pumps events so the
    // window shows it.
    state.Ui->SetStatusText(caption);
    state.Ui->PumpEvents();
  }
  return started;
}

}  // namespace amb
