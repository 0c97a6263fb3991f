/*
 * Stores the SQL login TrelMonitor uses for a chosen library. The login goes into a TREL_SETTINGS
 * row under the TRELMONITOR and SQL_LOGIN keys, and the password goes into the credential store
 * under a key built from the library name. The menu handler remembers the connected library and
 * lets the user choose one. It then checks for the settings table and for full-access group
 * membership, asks for the password, keeps it and rewrites the row. Afterwards it reconnects to
 * the remembered library even when a step failed or threw. StoredMonitorSqlLogin reads the row
 * back, splits an older "login:password" value and prefers the stored password.
 */
#include "mainwindow/MonitorSqlLogin.h"

#include <exception>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/host/CredentialStore.h"

namespace amb {

namespace {

// Every value placed in these statements goes through FixSQLText and is then wrapped in single
// quotes.
QString Literal(const QString& value) {
  return u'\'' + FixSQLText(value) + u'\'';
}

// The library name is the SUB_KEY, so the read, the delete and the insert all address the same
// single row per library.
QString RowCondition(const QString& library) {
  return QStringLiteral("MASTER_KEY = 'TRELMONITOR' AND SECTION_KEY = 'SQL_LOGIN' AND SUB_KEY = ") +
         Literal(library);
}

// The chosen library's user belongs to a group with universal access 255.
bool HasFullAccess(SharedState& state) {
  // The subqueries go from the user id through PEOPLE and PEOPLEGROUPS to GROUPS. A user id with
  // no PEOPLE row matches nothing, and the count is zero.
  const QString userId = ConnectedUserId(state);
  RunSQL(
      state,
      QStringLiteral(
          "SELECT COUNT(*) FROM [OWNER].GROUPS "
          "WHERE UNIV_ACCESS >=255 "
          "AND SYSTEM_ID IN (SELECT GROUPS_SYSTEM_ID FROM [OWNER].PEOPLEGROUPS WHERE PEOPLE_SYSTEM_ID = (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = %1))")
          .arg(Literal(userId)));
  const double count = SqlNumber(state);
  ReleaseSqlResults(state);
  return count > 0;
}

QString StoredRowValue(SharedState& state, const QString& library) {
  RunSQL(state, QStringLiteral("SELECT CHAR_VAL FROM [OWNER].TREL_SETTINGS WHERE ") + RowCondition(library));
  const QString value = SqlValue(state);
  ReleaseSqlResults(state);
  return value;
}

// The password kept for the library; `fallback` when the store has none or cannot be asked.
QString KeptPassword(SharedState& state, const QString& library, const QString& fallback) {
  if (!state.Credentials) return fallback;
  const host::CredentialRead read = state.Credentials->Read(MonitorPasswordKey(library));
  // Only Unavailable falls through to the warning. A missing entry returns the fallback without a
  // log line.
  switch (read.Status) {
    case host::CredentialStatus::Found:
      return read.Secret;
    case host::CredentialStatus::NotFound:
      return fallback;
    case host::CredentialStatus::Unavailable:
      break;
  }
  WriteLog(state, QStringLiteral("Warning: The credential store could not be read [%1]").arg(read.Error));
  return fallback;
}

bool KeepPassword(SharedState& state, const QString& library, const QString& password) {
  // This default is what gets logged when there is no store. Otherwise Write receives the pointer
  // to report its own reason.
  QString error = QStringLiteral("no credential store");
  if (state.Credentials && state.Credentials->Write(MonitorPasswordKey(library), password, &error))
    return true;
  WriteLog(state, QStringLiteral(
                      "Error: The SQL password for library %1 could not be kept in the credential store [%2]")
                      .arg(library, error));
  return false;
}

// The library's row holds the login alone; a row that also held a password in clear is replaced.
bool StoreLoginRow(SharedState& state, const QString& library, const QString& login) {
  RunSQL(state, QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS WHERE ") + RowCondition(library));
  ReleaseSqlResults(state);
  const bool ran = RunSQL(
      state, QStringLiteral(
                 "INSERT INTO [OWNER].TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, CHAR_VAL) "
                 "VALUES('TRELMONITOR', 'SQL_LOGIN', %1, 1, %2)")
                 .arg(Literal(library), Literal(login)));
  // Success rests on the insert alone: it must run, report no SQL failure and affect at least one
  // row.
  const bool inserted =
      ran && !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowsAffected() != 0;
  ReleaseSqlResults(state);
  return inserted;
}

// Steps 4 to 11 on the chosen library.
void SetMonitorSqlLogin(SharedState& state) {
  // The caller has already checked that LibraryObject is set before this runs.
  const QString library = state.Session.LibraryObject->Name();
  if (!state.Library.SettingsTableExists) {
    ShowMessage(
        state,
        QStringLiteral("You must create the TREL_SETTINGS table in library %1 before you can configure "
                       "TrelMonitor for this library")
            .arg(library),
        BoxIcon::Question, BoxButtons::YesNo);
    return;
  }
  if (!HasFullAccess(state)) {
    ShowMessage(
        state,
        QStringLiteral("You are not a member of any group with UNIV_ACCESS = 255. You cannot set the [OWNER] "
                       "password for library %1 into the TREL_SETTINGS table.")
            .arg(library),
        BoxIcon::Exclamation);
    return;
  }
  // The current login and password are copied into the shared library state, and the password is
  // offered to the prompt below.
  const MonitorSqlCredentials stored = StoredMonitorSqlLogin(state);
  state.Library.MonitorSqlLogin = stored.Login;
  state.Library.MonitorSqlPassword = stored.Password;
  const QString& login = state.Library.MonitorSqlLogin;

  const std::optional<QString> answer =
      state.Dialog ? state.Dialog->PasswordBox(QStringLiteral("Enter the SQL password for %1:").arg(login),
                                               state.Program.AppTitle, state.Library.MonitorSqlPassword)
                   : std::nullopt;
  // No dialog, a cancelled prompt or an empty entry all give an empty password, and the command
  // stops with nothing stored.
  state.Library.MonitorSqlPassword = answer.value_or(QString());
  if (state.Library.MonitorSqlPassword.isEmpty()) {
    ShowMessage(state, QStringLiteral("SQL password not set for %1 in library %2").arg(login, library),
                BoxIcon::Exclamation);
    return;
  }
  // The password is kept first. If the store refuses it, && skips the SQL and the row stays as it
  // was.
  if (KeepPassword(state, library, state.Library.MonitorSqlPassword) &&
      StoreLoginRow(state, library, login)) {
    ShowMessage(state, QStringLiteral("%1 SQL password for %2 database set").arg(login, library),
                BoxIcon::Information);
    return;
  }
  ShowMessage(state, QStringLiteral("Unable to set SQL password for %1 in library %2").arg(login, library),
              BoxIcon::Exclamation);
}

}  // namespace

// For example, library DOCS gives the key TRELMONITOR/SQL_LOGIN/DOCS.
QString MonitorPasswordKey(const QString& library) {
  return QStringLiteral("TRELMONITOR/SQL_LOGIN/") + library;
}

MonitorSqlCredentials StoredMonitorSqlLogin(SharedState& state) {
  // Starts from the owner name with no password, which is returned as is when there is no library
  // object.
  MonitorSqlCredentials credentials{state.Library.OwnerName, QString()};
  if (!state.Session.LibraryObject) return credentials;
  const QString library = state.Session.LibraryObject->Name();
  const QString value = StoredRowValue(state, library);
  QString rowPassword;
  // Worked examples: "sa : pw" gives login "sa" and row password "pw" after trimming. "sa" with no
  // colon is taken whole, untrimmed, with no row password. An empty value keeps the owner name.
  if (!value.isEmpty()) {
    const int colon = value.indexOf(u':');
    credentials.Login = colon < 0 ? value : Trim(value.left(colon));
    if (colon >= 0) rowPassword = Trim(value.mid(colon + 1));
  }
  // The credential store wins, and the row's password is used only when the store has none or
  // cannot be read.
  credentials.Password = KeptPassword(state, library, rowPassword);
  return credentials;
}

void MNTrelMonitorDOCSADM_Click(SharedState& state) {
  if (LibraryObjectMissing(state)) return;
  // Taken before the selection so that ConnectLibrary at the end can return to it.
  const QString remembered = state.Session.LibraryObject->Name();
  try {
    // The setting runs only when SelectLibrary reports true and a library object is in place.
    if (SelectLibrary(state) && state.Session.LibraryObject) SetMonitorSqlLogin(state);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("MNTrelMonitorDOCSADM_Click"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    LogError(state, 0, QStringLiteral("MNTrelMonitorDOCSADM_Click"), QString());
  }
  WriteLog(state, DashLine());
  // This runs after success, refusal or a caught exception alike.
  ConnectLibrary(state, remembered);
  if (state.Ui) state.Ui->PumpEvents();
}

}  // namespace amb
