/*
 * Removes one item from one user's workspace in the registry. RemoveFromWorkspace checks the
 * request and notes the connected library and the status text. RemoveInWorkingLibrary then follows
 * the chain: choose and connect a library, then the user's PEOPLE number, the WORKSPACES control
 * record under it, the workspace nodes under that whose DATA matches the name, and the item node
 * in one of them. It deletes the item node together with its direct child rows. Afterwards, even
 * after an exception, the entry library and the status text are restored.
 */
#include "tools/workspaces/WorkspaceItemRemoval.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "security/ClientViews.h"
#include "security/workspaces/SortWorkspace.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/RegistryDataSql.h"

namespace amb {

namespace {

// Needs a user, a workspace name, and at least one of item name, LinkID or ItemNode. For example,
// an empty item name with LinkID 0 and ItemNode 0 is logged and refused.
bool Identified(SharedState& state, const WorkspaceItemRemoval& r) {
  if (!r.User_ID.isEmpty() && !r.Workspace_Name.isEmpty() &&
      (!r.Workspace_Item.isEmpty() || r.LinkID != 0 || r.ItemNode != 0))
    return true;
  LogWithDash(state,
              QStringLiteral("Warning: RemoveFromWorkspace: Unable to identify Workspace information:"
                             "\r\nWorkspace_Name: %1\r\nWorkspace_Item: %2\r\nUser_ID: %3\r\nLinkID: %4")
                  .arg(r.Workspace_Name, r.Workspace_Item, r.User_ID, QString::number(r.LinkID)));
  return false;
}

// Stays in the connected library unless UsePrimaryLibrary is set and the session holds more than
// one library. A primary library that is not found in the session also falls back to the connected
// one.
QString WorkingLibrary(SharedState& state, const WorkspaceItemRemoval& r) {
  const QString connected = ConnectedLibraryName(state);
  if (!r.UsePrimaryLibrary || !state.Session.LibsObject || state.Session.LibsObject->Count() <= 1)
    return connected;
  const dm::DmLibraryPtr matched = FindSessionLibrary(state, PrimaryLibraryOfUser(state, r.User_ID));
  return matched ? matched->Name() : connected;
}

// The caller treats 0 as meaning the user was not found.
int PersonNumber(SharedState& state, const QString& userId) {
  return ValAsInt(RunForValue(
      state,
      QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '%1'").arg(FixSQLText(userId))));
}

// The person's child row named WORKSPACES of type SUBTREE, compared case-insensitively; 0 is
// treated as missing.
int ControlRecordNumber(SharedState& state, int person) {
  return ValAsInt(
      RunForValue(state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].REGISTRY "
                                        "WHERE ENTITYID = %1 "
                                        "AND UPPER(NAME) = 'WORKSPACES' AND UPPER(DATATYPE) = 'SUBTREE'")
                             .arg(person)));
}

// Every workspace node of the user with that name, in the order the database gives them.
std::vector<int> WorkspaceNodeNumbers(SharedState& state, int controlRecord, const QString& workspaceName) {
  const QueryRows read = ReadRows(state,
                                  QStringLiteral("SELECT SYSTEM_ID, DATA FROM [OWNER].REGISTRY "
                                                 "WHERE ENTITYID = %1 "
                                                 "AND UPPER(NAME) LIKE 'WS%' AND UPPER(DATATYPE) = 'SUBTREE'")
                                      .arg(controlRecord),
                                  2);
  // The name is compared here rather than in the SQL, trimmed and upper-cased, so " Projects "
  // matches "PROJECTS".
  const QString wanted = Trim(workspaceName).toUpper();
  std::vector<int> nodes;
  for (const QStringList& row : read.Rows)
    if (Trim(row[1]).toUpper() == wanted) nodes.push_back(ValAsInt(row[0]));
  return nodes;
}

// The item node, and the workspace it is in: an item given by its node may be in any of the user's
// workspaces of that name; one given by link or name is looked for in the first.
int ItemNodeNumber(SharedState& state, const std::vector<int>& workspaces, const WorkspaceItemRemoval& r,
                   int& workspace) {
  // The caller has already checked that workspaces is not empty.
  workspace = workspaces.front();
  if (r.ItemNode != 0) {
    const int parent = ValAsInt(RunForValue(
        state, QStringLiteral("SELECT ENTITYID FROM [OWNER].REGISTRY WHERE SYSTEM_ID = %1").arg(r.ItemNode)));
    // A node whose parent is none of these workspaces gives 0 and is reported as item not found.
    if (std::find(workspaces.begin(), workspaces.end(), parent) == workspaces.end()) return 0;
    workspace = parent;
    return r.ItemNode;
  }
  // When both LinkID and a name are given, the LinkID decides.
  const QString property =
      r.LinkID != 0 ? QStringLiteral("NAME = 'LINKID' AND DATA") + DataIs(state, FormatWhole(r.LinkID))
                    : QStringLiteral("NAME = 'NAME' AND DATA") + DataIs(state, r.Workspace_Item);
  // The item is a direct child of the workspace that has a property row matching the condition.
  return ValAsInt(
      RunForValue(state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].REGISTRY "
                                        "WHERE ENTITYID = %1 "
                                        "AND SYSTEM_ID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE %2)")
                             .arg(QString::number(workspace), property)));
}

// Steps from the connection on; the result of the removal.
bool RemoveInWorkingLibrary(SharedState& state, const WorkspaceItemRemoval& r) {
  // An item given by its node is looked for only in the connected library.
  const QString chosen = r.ItemNode != 0 ? ConnectedLibraryName(state) : WorkingLibrary(state, r);
  if (!ConnectLibrary(state, chosen)) {
    LogWithDash(state,
                QStringLiteral("Error: Unable to connect to library %1 for user %2").arg(chosen, r.User_ID));
    return false;
  }
  const QString library = ConnectedLibraryName(state);
  const int person = PersonNumber(state, r.User_ID);
  if (person == 0) {
    LogWithDash(state, QStringLiteral("Error: Unable to identify system_id for user %1 in library %2")
                           .arg(r.User_ID, library));
    return false;
  }
  const int control = ControlRecordNumber(state, person);
  if (control == 0) {
    LogWithDash(
        state,
        QStringLiteral("Warning: Unable to identify the workspace control record for user %1 in library %2")
            .arg(r.User_ID, library));
    return false;
  }
  const std::vector<int> workspaces = WorkspaceNodeNumbers(state, control, r.Workspace_Name);
  if (workspaces.empty()) {
    LogWithDash(state,
                QStringLiteral(
                    "Warning: Unable to identify the workspace registry system_id for user %1 in library %2")
                    .arg(r.User_ID, library));
    return false;
  }
  int workspace = 0;
  const int item = ItemNodeNumber(state, workspaces, r, workspace);
  if (item == 0) {
    LogWithDash(state,
                QStringLiteral("Warning: Unable to identify the registry system_id for user %1 item %2 "
                               "in library %3")
                    .arg(r.User_ID, InQuotes(r.Workspace_Item), library));
    // An item that cannot be found counts as already removed and returns true.
    return true;
  }
  LogWithDash(state, QStringLiteral("Removing workspace item %1 from workspace %2 for user %3")
                         .arg(InQuotes(r.Workspace_Item), InQuotes(r.Workspace_Name), r.User_ID));
  bool refused = false;
  // Deletes the item node and the rows directly under it, which are its property rows.
  RunChange(state,
            QStringLiteral("DELETE FROM [OWNER].REGISTRY WHERE SYSTEM_ID = %1 OR ENTITYID = %1").arg(item),
            &refused);
  // A deletion the database refused left the item where it was.
  if (refused) return false;
  // Sorting happens only when both UsePrimaryLibrary and SortAfter are set.
  if (r.UsePrimaryLibrary && r.SortAfter) SortWorkspace(state, workspace);
  LogWithDash(state, QStringLiteral("%1 removed from workspace %2 for %3")
                         .arg(InQuotes(r.Workspace_Item), InQuotes(r.Workspace_Name), r.User_ID));
  RefreshClientViews(state);
  return true;
}

}  // namespace

bool RemoveFromWorkspace(SharedState& state, const WorkspaceItemRemoval& request) {
  if (!LibraryCommandMayStart(state, QStringLiteral("RemoveFromWorkspace"))) return false;
  if (!Identified(state, request)) return false;
  // Both are saved before any connection change, so they can be put back at the end.
  const QString entryLibrary = ConnectedLibraryName(state);
  const QString entryStatus = state.Ui ? state.Ui->StatusText() : QString();
  ShowStatus(state,
             QStringLiteral("Preparing to remove %1 from workspace %2 for user %3")
                 .arg(InQuotes(request.Workspace_Item), InQuotes(request.Workspace_Name), request.User_ID));
  WriteLog(state, DashLine());
  bool result = false;
  // An exception is logged and turns the result into false; the restoring steps below run in
  // either case.
  try {
    result = RemoveInWorkingLibrary(state, request);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("RemoveFromWorkspace"), QString::fromUtf8(e.what()));
    WriteLog(state, DashLine());
    result = false;
  }
  Skippable([&] { WriteLog(state, DashLine()); });
  // The entry library is reconnected even when the removal worked in another library.
  Skippable([&] { ConnectLibrary(state, entryLibrary); });
  Skippable([&] {
    if (state.Ui) state.Ui->SetStatusText(entryStatus);
  });
  Skippable([&] {
    if (state.Ui) state.Ui->PumpEvents();
  });
  return result;
}

}  // namespace amb
