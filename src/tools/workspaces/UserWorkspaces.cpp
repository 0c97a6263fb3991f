/*
 * Gives each library user who may log in the configured workspace in REGISTRY, in three stages run
 * in order. CreateControlRecords adds a user-scope 'WORKSPACES' SubTree row for each user lacking
 * one. CreateMissingWorkspaces then hangs a workspace node, with its five property rows written in
 * one statement, under the first control record of each user who has no node of that name, so it
 * only reaches users the first stage has served. RepairWorkspaceProperties fills run.Users with
 * the users who have the node and writes whichever of the five rows a node lacks.
 */
#include "tools/workspaces/UserWorkspaces.h"

#include <QSet>

#include "common/ColumnLimits.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "security/workspaces/WorkspaceRegistry.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/ClientWorkspaceRun.h"
#include "tools/workspaces/RegistryDataSql.h"
#include "tools/workspaces/ToolWindow.h"

namespace amb {

namespace {

// Control records are the user-scope 'WORKSPACES' rows; other rows of a user, or rows whose
// ENTITYID merely equals a person's number, hold no workspaces.
QString ControlRecords(const QString& alias) {
  // The alias carries its own dot or is empty: "R." gives "R.ENTITYSCOPE = 'USER' AND R.NAME =
  // 'WORKSPACES'".
  return QStringLiteral("%1ENTITYSCOPE = 'USER' AND %1NAME = 'WORKSPACES'").arg(alias);
}

// A workspace node's own row of properties, named 'WS-' and the start of the workspace's name.
const QString kOwnRow = QStringLiteral("WS-");

// Columns are taken by position, so every statement passed here selects the person's SYSTEM_ID,
// USER_ID and a registry id, in that order.
std::vector<BuilderUser> ReadUsers(SharedState& state, const QString& statement) {
  std::vector<BuilderUser> users;
  for (const QStringList& row : NumberedRows(ReadRows(state, statement, 3)))
    users.push_back({ValAsInt(row[0]), row[1], ValAsInt(row[2])});
  return users;
}

void ShowCounts(SharedState& state, size_t count) {
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(count)));
  SetLabel(state, "LabelRead", QStringLiteral("0"));
}

// The value of a new node's DATE row, as year-month-day from the state's clock.
QString Today(const SharedState& state) {
  return state.Now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The five properties of a workspace node but those `have` (upper-cased names, the node's own row
// as kOwnRow) holds already.
std::vector<RegistryRow> WorkspaceProperties(const SharedState& state, const BuilderRun& run,
                                             const QSet<QString>& have = {}) {
  // Key is what ReadRowNames puts into `have`; Name is what gets written. The two differ only for
  // the node's own row: for a workspace "Matters Active Cases" it is written as "WS-Matters Activ"
  // (13 characters of the name) but matched as kOwnRow.
  const struct {
    const char* DataType;
    QString Key;
    QString Name;
    QString Data;
  } rows[] = {
      {"String", QStringLiteral("NAME"), QStringLiteral("NAME"), run.Workspace},
      {"String", QStringLiteral("DESCRIPTION"), QStringLiteral("DESCRIPTION"),
       Trim(run.Workspace) + u'-' + run.Library},
      {"String", QStringLiteral("DATE"), QStringLiteral("DATE"), Today(state)},
      {"Boolean", QStringLiteral("FAVORITE"), QStringLiteral("FAVORITE"), QStringLiteral("0")},
      {"String", kOwnRow, kOwnRow + LeftCharacters(run.Workspace, 13), QString()},
  };
  // With an empty `have` all five rows come back, which is how InsertWorkspaceNode gets a full
  // set.
  std::vector<RegistryRow> missing;
  for (const auto& row : rows)
    if (!have.contains(row.Key)) missing.push_back({QLatin1String(row.DataType), row.Name, row.Data});
  return missing;
}

bool InsertControlRecord(SharedState& state, const BuilderUser& user) {
  const int key = NextSystemKey(state);
  // Released before the key is checked, so the key query's results are let go on the failure path
  // as well.
  ReleaseSqlResults(state);
  if (key == 0) {
    LogNoSystemKey(state);
    return false;
  }
  // DATA is the escaped user id followed by one space, e.g. JSMITH is stored as 'JSMITH '.
  const QString data = FixSQLText(user.UserId) + u' ';
  const int written = RunChange(
      state,
      QStringLiteral(
          "INSERT INTO [OWNER].REGISTRY (SYSTEM_ID, DATA, TYPE, ENTITYSCOPE, ENTITYID, NAME, DATATYPE) "
          "VALUES(%1, '%2', 'PROPERTY', 'USER', %3, 'WORKSPACES', 'SubTree')")
          .arg(QString::number(key), data, QString::number(user.PeopleId)));
  // A count of 0 means no row went in; the message shows the user id with the same trailing space
  // as DATA.
  if (written == 0)
    LogWithDash(state, QStringLiteral("Error: Unable to create user control record %1 for user %2")
                           .arg(user.UserId + u' ', user.UserId));
  return written != 0;
}

// The node with its properties, written whole, or 0 when it could not be written.
int InsertWorkspaceNode(SharedState& state, const BuilderRun& run, const BuilderUser& user) {
  // The parent is user.RegistryId, which CreateMissingWorkspaces fills with the control record's
  // SYSTEM_ID; the node is named "WS-" plus the whole workspace name and holds that name as its
  // data.
  const int node = InsertNodeWhole(
      state, user.RegistryId, {QStringLiteral("SubTree"), WorkspaceNodeName(run.Workspace), run.Workspace},
      WorkspaceProperties(state, run));
  if (node == 0)
    LogWithDash(
        state,
        QStringLiteral("Error: Unable to create workspace %1 for user %2").arg(run.Workspace, user.UserId));
  return node;
}

// The names of the rows under a node, upper-cased; the node's own row as kOwnRow. False when they
// could not be read.
bool ReadRowNames(SharedState& state, int node, QSet<QString>& names) {
  const QueryRows read =
      ReadRows(state, QStringLiteral("SELECT NAME FROM [OWNER].REGISTRY WHERE ENTITYID = %1").arg(node), 1);
  for (const QStringList& row : read.Rows) {
    // Trimmed and upper-cased, so "Name " still matches the key NAME; any name starting with WS-
    // folds to kOwnRow because the stored own row carries only part of the workspace name.
    const QString name = Trim(row[0]).toUpper();
    names.insert(name.startsWith(kOwnRow) ? kOwnRow : name);
  }
  return !read.Failed;
}

// A node whose rows could not be read is left as it is: rows are written only where they are
// known to be missing. Any of the five may be missing, not only NAME: a node written by an earlier
// version one row at a time, and stopped between its inserts, keeps the first of them.
void RepairWorkspace(SharedState& state, BuilderRun& run, const BuilderUser& user) {
  QSet<QString> have;
  // A failed read counts as a failure and nothing is written, since which rows are missing is not
  // known.
  if (!ReadRowNames(state, user.RegistryId, have)) {
    ++run.Failures;
    return;
  }
  const std::vector<RegistryRow> missing = WorkspaceProperties(state, run, have);
  // A complete node is left alone and logs nothing.
  if (missing.empty()) return;
  ShowStatus(state, QStringLiteral("Note: Need to fix \"%1\" workspace settings for user %2")
                        .arg(run.Workspace, user.UserId));
  LogDashLine(state);
  // The missing rows go in one statement, so a failure leaves the node as it was and a later run
  // finds the same gaps.
  if (!InsertPropertiesWhole(state, user.RegistryId, missing)) {
    ++run.Failures;
    return;
  }
  ShowStatus(
      state,
      QStringLiteral("Workspace \"%1\" successfully updated for user %2").arg(run.Workspace, user.UserId));
  LogDashLine(state);
}

}  // namespace

// Users who may log in (ALLOW_LOGIN '1' or 'Y') whose primary library is this one or unset; the
// alias carries its dot, as in ControlRecords.
QString LibraryUsersCondition(const BuilderRun& run, const QString& alias) {
  return QStringLiteral("%1ALLOW_LOGIN IN ('1', 'Y') AND (%1PRIMARY_LIB = %2 OR %1PRIMARY_LIB IS NULL)")
      .arg(alias, RemoteLibraryIdSql(run.Library));
}

void CreateControlRecords(SharedState& state, BuilderRun& run) {
  ShowStatus(state, QStringLiteral("Retrieving list of users in library %1 that do not have user control "
                                   "records in the Registry table")
                        .arg(run.Library));
  LogDashLine(state);
  // The third column is 0 because these users have no control record yet.
  const std::vector<BuilderUser> users = ReadUsers(
      state, QStringLiteral("SELECT SYSTEM_ID, USER_ID, 0 FROM [OWNER].PEOPLE "
                            "WHERE %1 "
                            "AND SYSTEM_ID NOT IN (SELECT DISTINCT ENTITYID FROM [OWNER].REGISTRY WHERE %2)")
                 .arg(LibraryUsersCondition(run, {}), ControlRecords({})));
  // With no user to serve, the counters keep their previous values.
  if (users.empty()) return;
  ShowCounts(state, users.size());
  ShowStatus(state, QStringLiteral("Creating %1 user control records in library %2")
                        .arg(QString::number(users.size()), run.Library));
  LogDashLine(state);
  // Once CommandMetFault reports a fault the loop stops; the remaining users keep no record and
  // are listed again by the next run's query.
  for (size_t i = 0; i < users.size() && !CommandMetFault(state); ++i) {
    LogWithDash(state, QStringLiteral("Creating user control record for user ") + users[i].UserId);
    if (!InsertControlRecord(state, users[i])) ++run.Failures;
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(i + 1)));
  }
}

void CreateMissingWorkspaces(SharedState& state, BuilderRun& run) {
  ShowStatus(state, QStringLiteral("Retrieving list of users in library %1 that do not have a workspace "
                                   "control record for %2 in the Registry table")
                        .arg(run.Library, run.Workspace));
  LogDashLine(state);
  // Users none of whose control records holds a workspace of the name; a user with several
  // control records gets the workspace once, under the first.
  const std::vector<BuilderUser> rows = ReadUsers(
      state,
      QStringLiteral(
          "SELECT P.SYSTEM_ID, P.USER_ID, R.SYSTEM_ID FROM [OWNER].PEOPLE P, [OWNER].REGISTRY R "
          "WHERE P.SYSTEM_ID = R.ENTITYID AND %1 AND %2 "
          "AND P.SYSTEM_ID NOT IN (SELECT C.ENTITYID FROM [OWNER].REGISTRY C, [OWNER].REGISTRY W WHERE W.ENTITYID = C.SYSTEM_ID AND %3 AND W.ENTITYSCOPE = 'REGISTRY' AND W.DATATYPE = 'SubTree' AND W.DATA%4) "
          "ORDER BY P.USER_ID, R.SYSTEM_ID")
          .arg(ControlRecords(QStringLiteral("R.")), LibraryUsersCondition(run, QStringLiteral("P.")),
               ControlRecords(QStringLiteral("C.")), DataIs(state, run.Workspace)));
  // Rows come ordered by user id and then control record, so the first kept row per person has the
  // lowest control record id: a person with records 40 and 55 gets the node under 40 only. A row
  // with registry id 0 is dropped.
  std::vector<BuilderUser> users;
  QSet<int> seen;
  for (const BuilderUser& user : rows)
    if (user.RegistryId != 0 && !seen.contains(user.PeopleId)) {
      seen.insert(user.PeopleId);
      users.push_back(user);
    }
  if (users.empty()) return;
  ShowCounts(state, users.size());
  ShowStatus(state, QStringLiteral("Creating %1 workspace control records in library %2")
                        .arg(QString::number(users.size()), run.Library));
  LogDashLine(state);
  for (size_t i = 0; i < users.size() && !CommandMetFault(state); ++i) {
    // InsertWorkspaceNode returns 0 when the node could not be written.
    if (InsertWorkspaceNode(state, run, users[i]) != 0) {
      ShowStatus(state, QStringLiteral("Workspace \"%1\" successfully created for user %2")
                            .arg(run.Workspace, users[i].UserId));
      LogDashLine(state);
    } else {
      ++run.Failures;
    }
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(i + 1)));
  }
}

void RepairWorkspaceProperties(SharedState& state, BuilderRun& run) {
  ShowStatus(state, QStringLiteral("Retrieving list of users in library %1 that do have workspace control "
                                   "record for %2 in the Registry table")
                        .arg(run.Library, run.Workspace));
  LogDashLine(state);
  // Refilled from scratch; RegistryId here is the workspace node's SYSTEM_ID (R2), not the control
  // record's, and a user holding two nodes of the name is listed once for each.
  run.Users.clear();
  for (const BuilderUser& user : ReadUsers(
           state, QStringLiteral("SELECT DISTINCT P.SYSTEM_ID, P.USER_ID, R2.SYSTEM_ID "
                                 "FROM [OWNER].PEOPLE P, [OWNER].REGISTRY R1, [OWNER].REGISTRY R2 "
                                 "WHERE P.SYSTEM_ID = R1.ENTITYID AND R1.SYSTEM_ID = R2.ENTITYID AND %1 "
                                 "AND R2.ENTITYSCOPE = 'REGISTRY' AND R2.DATATYPE = 'SubTree' AND R2.DATA%2 "
                                 "ORDER BY P.USER_ID")
                      .arg(LibraryUsersCondition(run, QStringLiteral("P.")), DataIs(state, run.Workspace))))
    if (user.RegistryId != 0) run.Users.push_back(user);
  if (run.Users.empty()) return;
  ShowStatus(state, QStringLiteral("Checking %1 user workspace settings for valid %2 entries")
                        .arg(QString::number(run.Users.size()), run.Workspace));
  LogDashLine(state);
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(run.Users.size())));
  // Left empty until the first user is checked, where the other stages start from "0".
  SetLabel(state, "LabelRead", QString());
  for (size_t i = 0; i < run.Users.size() && !CommandMetFault(state); ++i) {
    RepairWorkspace(state, run, run.Users[i]);
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(i + 1)));
  }
}

// The full name with its prefix, unlike the own row, which carries only 13 characters of the
// workspace name.
QString WorkspaceNodeName(const QString& workspace) {
  return kOwnRow + workspace;
}

QString WorkspaceNameTooLong(const QString& workspace, dm::ColumnUnits units) {
  // The prefix is added before converting to stored text and removed after, so the name is
  // measured as it will be stored under the node name.
  const QString name = StoredSqlText(WorkspaceNodeName(workspace)).mid(kOwnRow.size());
  // The limit is the REGISTRY name column length less the three characters of the prefix.
  return LongerThanColumn(name, kRegistryNameLength - static_cast<int>(kOwnRow.size()), units);
}

}  // namespace amb
