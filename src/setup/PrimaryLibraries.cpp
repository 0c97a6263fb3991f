/*
 * Sets each user's PRIMARY_LIB to the library the user logged in to most recently. A first pass
 * connects each library and runs Gather, which keeps, in one shared vector, each user's latest
 * LAST_LOGIN_DATE together with the library it came from. Only if every connected library could be
 * read does a second pass connect each library again and run Update, which writes each user's
 * winning library id there. An optional group list, picked through the GROUPS lookup, narrows the
 * users gathered. The click handler confirms the run, asks about groups, and runs everything
 * inside a non-verbose LibraryCommand frame.
 */
#include "setup/PrimaryLibraries.h"

#include <QDateTime>
#include <algorithm>

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "setup/LibraryCommand.h"
#include "setup/SetupPickers.h"

namespace amb {

namespace {

const QString kLabelTotal = QStringLiteral("LabelTotal");
const QString kLabelRead = QStringLiteral("LabelRead");

// ISO text is tried first, then the fixed pattern. An invalid result makes LoginIsLater fall back
// to comparing the text.
QDateTime LoginMoment(const QString& text) {
  QDateTime moment = WallClockFromIsoText(Trim(text));
  if (!moment.isValid()) moment = WallClockFromText(Trim(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return moment;
}

QString GroupList(SharedState& state, SetupPickers& pickers) {
  SetStatusCaption(state,
                   QStringLiteral("Displaying GROUPS lookup from library ") + ConnectedLibraryName(state));
  LookupRequest lookup;
  lookup.LookupTable = QStringLiteral("GROUPS");
  lookup.LookupMultiSelect = true;
  lookup.LookupReturnText = true;
  pickers.Lookup(lookup);
  QStringList groups;
  // Lookup results are numbered from 1 to LookupResultCount.
  for (int i = 1; i <= lookup.LookupResultCount; ++i) {
    QString value = lookup.LookupResults.value(i);
    // Text up to and including the first colon is cut off, so "A:B" becomes "B". Each value is
    // then escaped and quoted for the IN list.
    if (value.contains(u':')) value = value.mid(value.indexOf(u':') + 1);
    groups << QStringLiteral("'%1'").arg(FixSQLText(value));
  }
  return groups.join(QStringLiteral(", "));
}

// Reads only users who have a log-in and are enabled: a DISABLED value of 'Y' or '1' excludes a
// user, and NULL counts as enabled. Rows are ordered by USER_ID.
QString UsersStatement(const QString& groups) {
  QString sql = QStringLiteral(
      "SELECT USER_ID, LAST_LOGIN_DATE FROM [OWNER].PEOPLE "
      "WHERE LAST_LOGIN_DATE IS NOT NULL AND (DISABLED NOT IN('Y', '1') OR DISABLED IS NULL)");
  // An empty group list adds no filter, so every such user in the library is read.
  if (!groups.isEmpty())
    sql +=
        QStringLiteral(
            " AND SYSTEM_ID IN (SELECT PEOPLE_SYSTEM_ID FROM [OWNER].PEOPLEGROUPS PG LEFT OUTER JOIN [OWNER].GROUPS G ON G.SYSTEM_ID = PG.GROUPS_SYSTEM_ID WHERE GROUP_ID IN (%1))")
            .arg(groups);
  return sql + QStringLiteral(" ORDER BY USER_ID");
}

// False when the library's users could not be read: their latest log-ins are not known.
bool Gather(SharedState& state, const QString& library, const QString& groups,
            std::vector<LatestLogin>& users) {
  ShowStatus(state, QStringLiteral("Gathering Users LAST_LOGIN_DATE information from library ") + library);
  WriteLog(state, DashLine());
  const std::optional<int> read = RunForRowCount(state, UsersStatement(groups));
  // No count means the read failed and the result is false. A count of 0 is an empty result, which
  // is still a successful read and gives true.
  if (read.value_or(0) == 0) {
    ReleaseSqlResults(state);
    return read.has_value();
  }
  do {
    const QString user = Trim(SqlValue(state, 1));
    // In a do-while loop, continue jumps to the loop condition, so the next row is still fetched.
    if (user.isEmpty()) continue;
    const QString login = SqlValue(state, 2);
    auto known =
        std::find_if(users.begin(), users.end(), [&](const LatestLogin& u) { return u.UserId == user; });
    if (known != users.end()) {
      // A user already seen switches library only when the new log-in is strictly later. On a tie,
      // the library read first keeps the user.
      if (LoginIsLater(login, known->LastLogin)) *known = {user, login, library};
      continue;
    }
    users.push_back({user, login, library});
    SetLabel(state, kLabelTotal, FormatWhole(users.size()));
    // The heartbeat runs once for every 10 new users gathered.
    if (users.size() % 10 == 0) MonitorHeartbeat(state);
  } while (SqlNextRow(state));
  ReleaseSqlResults(state);
  return true;
}

void Update(SharedState& state, const QString& library, const std::vector<LatestLogin>& users) {
  ShowStatus(state, QStringLiteral("Setting PRIMARY_LIBRARY information for %1 user(s) in library %2")
                        .arg(FormatWhole(users.size()), library));
  WriteLog(state, DashLine());
  SetLabel(state, kLabelTotal, FormatWhole(users.size()));
  for (size_t i = 0; i < users.size(); ++i) {
    const LatestLogin& user = users[i];
    // Empty user ids are skipped but still counted in LabelRead. Every user is written in every
    // library; a user who is not in a library matches no row there.
    if (!user.UserId.isEmpty()) {
      // A library that does not know the other library's name leaves the user's primary library as it is.
      RunAndRelease(state, QStringLiteral("UPDATE [OWNER].PEOPLE SET PRIMARY_LIB = %1 "
                                          "WHERE USER_ID = '%2' AND EXISTS %1")
                               .arg(RemoteLibraryIdSql(user.Library), FixSQLText(user.UserId)));
    }
    SetLabel(state, kLabelRead, FormatWhole(i + 1));
    // The heartbeat runs once for every 100 users processed.
    if ((i + 1) % 100 == 0) MonitorHeartbeat(state);
  }
}

int LibraryCount(const SharedState& state) {
  return state.Session.LibsObject ? state.Session.LibsObject->Count() : 0;
}

QString LibraryNameAt(SharedState& state, int index) {
  // Only called from loops bounded by LibraryCount, which is 0 without a libraries object, so
  // LibsObject is set whenever this runs.
  const dm::DmLibraryPtr library = state.Session.LibsObject->Item(index);
  return library ? library->Name() : QString();
}

void SetPrimaryLibraries(SharedState& state, const QString& groups) {
  std::vector<LatestLogin> users;
  SetLabel(state, kLabelTotal, QString());
  SetLabel(state, kLabelRead, QString());
  const int libraries = LibraryCount(state);
  for (int i = 1; i <= libraries; ++i) {
    const QString library = LibraryNameAt(state, i);
    // A library that cannot be connected is skipped silently. A library that connects but cannot
    // be read stops the command before any update is made.
    if (ConnectLibrary(state, library) && !Gather(state, library, groups, users)) {
      // A user's latest log-in may lie in the library not read: no primary library is set.
      const QString unread =
          QStringLiteral("Error: Unable to read the users of library %1 - no PRIMARY_LIBRARY was set")
              .arg(library);
      LogWithDash(state, unread);
      ShowMessage(state, unread, BoxIcon::Exclamation);
      return;
    }
  }
  if (users.empty()) {
    const QString none = QStringLiteral("No users identified for this procedure!");
    LogWithDash(state, none);
    ShowMessage(state, none, BoxIcon::Exclamation);
    return;
  }
  LogWithDash(state, QStringLiteral("%1 Users' PRIMARY_LIBRARY will be set across %2 libraries")
                         .arg(FormatWhole(users.size()), FormatWhole(libraries)));
  for (int i = 1; i <= libraries; ++i) {
    SetLabel(state, kLabelTotal, QString());
    SetLabel(state, kLabelRead, QString());
    const QString library = LibraryNameAt(state, i);
    // The second pass reconnects each library in turn, so the connected library changes. Close
    // puts the original one back.
    if (ConnectLibrary(state, library)) Update(state, library, users);
  }
  SetLabel(state, kLabelTotal, QString());
  SetLabel(state, kLabelRead, QString());
  const QString done =
      QStringLiteral("Finished setting PRIMARY_LIBRARY for %1 user(s)").arg(FormatWhole(users.size()));
  ShowStatus(state, done);
  WriteLog(state, DashLine());
  ShowMessage(state, done, BoxIcon::Information);
}

}  // namespace

// Parsed times are compared when both parse. Otherwise the trimmed text is compared, so an empty
// earlier value loses to any non-empty one.
bool LoginIsLater(const QString& later, const QString& earlier) {
  const QDateTime a = LoginMoment(later);
  const QDateTime b = LoginMoment(earlier);
  if (a.isValid() && b.isValid()) return a > b;
  return Trim(later) > Trim(earlier);
}

void MNAmbrellisSetPrimaryLib_Click(SharedState& state, SetupPickers& pickers) {
  if (LibraryObjectMissing(state)) return;
  const int libraries = LibraryCount(state);
  // Only a count of exactly one is turned away here.
  if (libraries == 1) {
    ShowMessage(state, QStringLiteral("You only have one library - no need to run this"),
                BoxIcon::Information);
    return;
  }
  if (ShowMessage(
          state,
          QStringLiteral("This procedure will set each user's PRIMARY_LIBRARY to the library that user most "
                         "recently logged in to. The change will be applied to all %1 libraries.\r\n\r\nAre "
                         "you sure you want to do this?")
              .arg(FormatWhole(libraries)),
          BoxIcon::None, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  // This command is not verbose, so the user's logging option stays as it is.
  LibraryCommand command(state, false);
  command.Run(QStringLiteral("MNAmbrellisSetPrimaryLib_Click"), [&] {
    QString groups;
    if (ShowMessage(state, QStringLiteral("Would you like to only run this for a specific group or groups?"),
                    BoxIcon::None, BoxButtons::YesNo) == BoxAnswer::Yes)
      groups = GroupList(state, pickers);
    // A stop closed the question or the group list: no group chosen is not every user.
    if (StopRequested(state)) return;
    // The GROUPS lookup set its own status caption, so the remembered status line is put back
    // before the work starts.
    command.RestoreStatus();
    ShowBusy(state, true);
    MonitorHeartbeat(state);
    SetPrimaryLibraries(state, groups);
  });
  command.Close(DashLine());
}

}  // namespace amb
