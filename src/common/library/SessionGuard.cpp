/*
 * Checks, before DM work, that the session's application object, its security token, its libraries
 * object and, for the SQL runner, its SQL object can be used. Only a connect may re-create the
 * application, and only RunSQL may re-create the SQL object. Any check that still fails goes
 * through one path: it logs the caller, asks whether to end the program and, on yes, marks the
 * session as ending and calls the end-request hook. From then on every check answers false at
 * once. The smaller helpers give the fixed refusals that library commands and table set-ups begin
 * with.
 */
#include "common/library/SessionGuard.h"

#include <QLocale>
#include <algorithm>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

bool CallerIs(const QString& caller, const char* name) {
  return caller.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The application object again, logged on, for a connect that found it lost.
bool RecreateApplication(SharedState& state, const QString& caller) {
  ShowStatus(state, QStringLiteral("CheckFusion is Re-Creating Fusion Application Object"));
  // Without a DM root there is no application; IsSet then treats the null pointer as lost.
  state.Session.FusionApp = state.Session.Dm ? state.Session.Dm->CreateApplication() : nullptr;
  WriteLog(state, DashLine());
  if (!IsSet(state.Session.FusionApp)) {
    const QString text = QStringLiteral("Error: Unable to set FUSION object for ") + caller;
    WriteLog(state, text);
    if (DisplayErrors(state)) ShowMessage(state, text, BoxIcon::Critical);
    return false;
  }
  // The log-on is given the main window handle; the token read after it becomes the session token.
  state.Session.FusionApp->Logon(state.Session.MainWindowHandle);
  ShowStatus(state, QStringLiteral("Logging in to the DM Server for ") + caller);
  state.Session.SessionToken = state.Session.FusionApp->SecurityToken();
  WriteLog(state, DashLine());
  return true;
}

// A fresh SQL object bound to the connected (or else the current) library, for the SQL runner.
bool RecreateSqlObject(SharedState& state, const QString& caller) {
  WriteLog(state, QStringLiteral("CheckFusion is Re-Setting PCDClient.PCDSQL Object"));
  state.Session.SQLObject = state.Session.Dm ? state.Session.Dm->CreateSqlObject() : nullptr;
  WriteLog(state, DashLine());
  if (!IsSet(state.Session.SQLObject)) {
    WriteLog(state, QStringLiteral("Error: Unable to set SQL object for ") + caller);
    WriteLog(state, DashLine());
    return false;
  }
  WriteLog(state, QStringLiteral("Setting pSQL DST for ") + caller);
  // Takes the application's current token; CheckFusion reaches this only after the application has
  // passed its own check.
  state.Session.SQLObject->SetToken(state.Session.FusionApp->SecurityToken());
  WriteLog(state, DashLine());
  // Binds to the connected library when there is one, else to the application's current library;
  // with neither, the library name is empty.
  dm::DmLibraryPtr library =
      state.Session.LibraryObject ? state.Session.LibraryObject : state.Session.FusionApp->CurrentLibrary();
  const QString name = library ? library->Name() : QString();
  WriteLog(state, QStringLiteral("Setting pSQL library to %1 for %2").arg(name, caller));
  state.Session.SQLObject->SetLibrary(name);
  WriteLog(state, DashLine());
  // The engine code is read again from the new object, so statements built afterwards match it.
  state.Library.DatabaseEngine = state.Session.SQLObject->VendorCode();
  return true;
}

bool GuardFailed(SharedState& state, const QString& caller) {
  WriteLog(state, DashLine());
  WriteLog(state, QStringLiteral("Error: CheckFusion failed on ") + caller);
  WriteLog(state, DashLine());
  const QDateTime now = state.Now();
  const QLocale locale;
  const QString question =
      QStringLiteral("Error: CheckFusion failed on %1 on %2 at %3\r\n\r\nDo you want to exit %4 now?")
          .arg(caller, locale.toString(now.date(), QLocale::LongFormat),
               locale.toString(now.time(), QLocale::LongFormat), kProductName);
  // Any answer but Yes just returns false: the program goes on, and the caller gives up its work.
  if (ShowMessage(state, question, BoxIcon::Exclamation, BoxButtons::YesNo) == BoxAnswer::Yes) {
    // The program end connects a library again, which asks this guard: it must not ask twice.
    state.Session.EndingProgram = true;
    // The hook may be empty; the flag stays set either way, so every later guard call refuses.
    if (state.Session.EndProgramRequested) state.Session.EndProgramRequested();
  }
  return false;
}

}  // namespace

bool CheckFusion(SharedState& state, const QString& caller) {
  // Once the end has begun, no DM work is let through.
  if (state.Session.EndingProgram) return false;

  // Every statement passes here: the caller's name is compared only once an object is found lost.
  if (!IsSet(state.Session.FusionApp) && CallerIs(caller, "ConnectLibrary") &&
      !RecreateApplication(state, caller))
    return GuardFailed(state, caller);
  if (!IsSet(state.Session.FusionApp)) {
    ShowStatus(state, QStringLiteral("Error: Fusion object is not set for ") + caller);
    return GuardFailed(state, caller);
  }
  const QString token = state.Session.FusionApp->SecurityToken();
  // An empty token counts as blank too, since all_of over no characters is true.
  if (std::all_of(token.begin(), token.end(), [](QChar c) { return c == u' '; })) {
    ShowStatus(state, QStringLiteral("Error: Fusion object security token is blank for ") + caller);
    return GuardFailed(state, caller);
  }
  if (!IsSet(state.Session.LibsObject)) {
    ShowStatus(state, QStringLiteral("Resetting Libs Object for ") + caller);
    state.Session.LibsObject = state.Session.FusionApp->Libraries();
    WriteLog(state, DashLine());
    if (!IsSet(state.Session.LibsObject)) {
      ShowStatus(state, QStringLiteral("Error: Libs object is not set for ") + caller);
      return GuardFailed(state, caller);
    }
  }
  // A libraries object that is alive but lists no library cannot be used; nothing re-creates it at
  // this point.
  if (state.Session.LibsObject->Count() <= 0) {
    ShowStatus(state, QStringLiteral("Error: Libs object returns no libraries for ") + caller);
    return GuardFailed(state, caller);
  }
  // Only the SQL runner gets a lost SQL object rebuilt; any other caller passes with it still
  // lost.
  if (!IsSet(state.Session.SQLObject) && CallerIs(caller, "RunSQL") && !RecreateSqlObject(state, caller))
    return GuardFailed(state, caller);
  return true;
}

bool LibraryObjectMissing(SharedState& state) {
  // Unlike LibraryObjectSet, this requires the object to be alive, and it tells the user with a
  // box rather than the log.
  if (IsSet(state.Session.LibraryObject)) return false;
  ShowMessage(state, kLibraryObjectNotSet, BoxIcon::Critical);
  return true;
}

bool EngineUnknown(SharedState& state) {
  if (state.Library.DatabaseEngine != dm::kVendorNone) return false;
  ShowMessage(state, QStringLiteral("Error: Database Engine value not set for SQL - cannot continue"),
              BoxIcon::Exclamation);
  return true;
}

bool LibraryObjectSet(SharedState& state) {
  if (state.Session.LibraryObject) return true;
  LogWithDash(state, QStringLiteral("Error: ") + kLibraryObjectNotSet);
  return false;
}

bool LibraryCommandMayStart(SharedState& state, const QString& caller) {
  // The evaluation short-circuits, so a failing guard leaves the library object unchecked and logs
  // no second error.
  return CheckFusion(state, caller) && LibraryObjectSet(state);
}

}  // namespace amb
