/*
 * Runs the start-up checks that need a live session: the user's rights in the connected library,
 * and whether two client-specific menu entries are shown. Every UI step goes through state.Ui and
 * is skipped when there is none.
 */
#include "mainwindow/StartupChecks.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "tools/workspaces/ClientFunctions.h"

namespace amb {

namespace {

const QString kSupervisors = QStringLiteral("DOCS_SUPERVISORS");

// A start-up progress text: shown, not logged.
void Status(SharedState& state, const QString& text) {
  // Without a Ui nothing is shown; PumpEvents lets the new text repaint before the slow query that
  // follows.
  if (!state.Ui) return;
  state.Ui->SetStatusText(text);
  state.Ui->PumpEvents();
}

int CountPrivilegedGroups(SharedState& state, const QString& userId) {
  // The user id goes through FixSQLText before it is placed inside the quoted literal; an unknown
  // user matches no PEOPLE row and counts 0.
  RunSQL(state, QStringLiteral(
                    "SELECT COUNT(*) FROM [OWNER].PEOPLEGROUPS PG "
                    "WHERE PEOPLE_SYSTEM_ID = (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '%1') "
                    "AND GROUPS_SYSTEM_ID IN (SELECT SYSTEM_ID FROM [OWNER].GROUPS WHERE UNIV_ACCESS >= 191)")
                    .arg(FixSQLText(userId)));
  const int count = static_cast<int>(SqlNumber(state));
  ReleaseSqlResults(state);
  return count;
}

// The product raises the group without asking; the log keeps a trace of every such change.
void RaiseSupervisors(SharedState& state, const QString& userId, const QString& library) {
  RunSQL(state,
         QStringLiteral("UPDATE [OWNER].GROUPS SET UNIV_ACCESS = 255 WHERE GROUP_ID = 'DOCS_SUPERVISORS'"));
  // The failure flag is read before the results are released; the log line is written whether the
  // raise worked or not.
  const bool failed = SqlFailed(state);
  ReleaseSqlResults(state);
  WriteLog(state,
           QStringLiteral("Warning: %1 belongs to no group with Universal Access >= 191 in library %2 - "
                          "the Universal Access of group DOCS_SUPERVISORS %3 255")
               .arg(userId, library,
                    failed ? QStringLiteral("could not be raised to") : QStringLiteral("was raised to")));
}

}  // namespace

int CheckUserRights(SharedState& state) {
  // Without a library object the check does nothing and returns 0, with no box.
  if (!IsSet(state.Session.LibraryObject)) return 0;
  const QString userId = ConnectedUserId(state);
  const QString library = ConnectedLibraryName(state);
  Status(state, QStringLiteral("Verifying rights for %1 in library %2").arg(userId, library));
  if (state.Ui) state.Ui->SetBusyPointer(true);

  int count = CountPrivilegedGroups(state, userId);
  // The match is exact and case-sensitive, so a primary group of "docs_supervisors" does not
  // trigger the raise. If the update fails, the recount is still 0 and the box below is shown.
  if (count == 0 && state.Session.LibraryObject->PrimaryGroup() == kSupervisors) {
    RaiseSupervisors(state, userId, library);
    count = CountPrivilegedGroups(state, userId);
  }
  if (count == 0)
    ShowMessage(
        state,
        QStringLiteral("Error: You are not a member of any groups with Universal Access >= 191. This is "
                       "a requirement for running ") +
            kProductName,
        BoxIcon::Exclamation);
  return count;
}

void ShowFolderDocTypesEntry(SharedState& state) {
  if (!state.Ui) return;
  // Only the first 13 characters count, uppercased, so a name that starts with the constant in any
  // letter case shows the entry; a name shorter than 13 characters never does.
  state.Ui->SetMenuVisible(QStringLiteral("MNSetFolderDocTypes"),
                           state.Program.ClientName.left(13).toUpper() == QLatin1String("GARRODEN VOLK"));
}

void ShowClientFunctionsEntry(SharedState& state) {
  if (!state.Ui) return;
  const QString entry = QStringLiteral("MNCustom");
  // The entry is hidden and disabled first, so a client whose caption is empty is left with it
  // off.
  state.Ui->SetMenuVisible(entry, false);
  state.Ui->SetMenuEnabled(entry, false);
  const QString caption = ClientFunctionCaption(ClientFunctionFor(state.Program.ClientName));
  if (caption.isEmpty()) return;
  state.Ui->SetText(entry, caption);
  state.Ui->SetMenuVisible(entry, true);
  state.Ui->SetMenuEnabled(entry, true);
}

}  // namespace amb
