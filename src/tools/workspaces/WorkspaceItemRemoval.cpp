#include "tools/workspaces/WorkspaceItemRemoval.h"

#include <exception>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FilingSteps.h"
#include "security/workspaces/SortWorkspace.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/RegistryDataSql.h"

namespace amb {

namespace {

const QChar kQuote = u'"';

void LogWithSeparator(SharedState& state, const QString& text) {
  WriteLog(state, text);
  WriteLog(state, DashLine());
}

QString Quoted(const QString& text) {
  return kQuote + text + kQuote;
}

bool Identified(SharedState& state, const WorkspaceItemRemoval& r) {
  if (!r.User_ID.isEmpty() && !r.Workspace_Name.isEmpty() && (!r.Workspace_Item.isEmpty() || r.LinkID != 0))
    return true;
  LogWithSeparator(state,
                   QStringLiteral("Warning: RemoveFromWorkspace: Unable to identify Workspace information:"
                                  "\r\nWorkspace_Name: %1\r\nWorkspace_Item: %2\r\nUser_ID: %3\r\nLinkID: %4")
                       .arg(r.Workspace_Name, r.Workspace_Item, r.User_ID)
                       .arg(r.LinkID));
  return false;
}

// The session's library whose name is `name`, ignoring case, as the session spells it; empty when
// none is.
QString SessionLibraryNamed(const SharedState& state, const QString& name) {
  if (name.isEmpty() || !state.Session.LibsObject) return {};
  for (int i = 1; i <= state.Session.LibsObject->Count(); ++i) {
    const QString candidate = state.Session.LibsObject->Item(i)->Name();
    if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
  }
  return {};
}

QString WorkingLibrary(SharedState& state, const WorkspaceItemRemoval& r) {
  const QString connected = ConnectedLibraryName(state);
  if (!r.UsePrimaryLibrary || !state.Session.LibsObject || state.Session.LibsObject->Count() <= 1)
    return connected;
  const QString primary = Trim(RunForValue(
      state, QStringLiteral("SELECT LIBRARY_NAME FROM [OWNER].REMOTE_LIBRARIES WHERE SYSTEM_ID = (SELECT "
                            "PRIMARY_LIB FROM [OWNER].PEOPLE WHERE USER_ID = '%1')")
                 .arg(FixSQLText(r.User_ID))));
  const QString matched = SessionLibraryNamed(state, primary);
  return matched.isEmpty() ? connected : matched;
}

int PersonNumber(SharedState& state, const QString& userId) {
  return ValAsInt(RunForValue(
      state,
      QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '%1'").arg(FixSQLText(userId))));
}

int ControlRecordNumber(SharedState& state, int person) {
  return ValAsInt(
      RunForValue(state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].REGISTRY WHERE ENTITYID = %1 "
                                        "AND UPPER(NAME) = 'WORKSPACES' AND UPPER(DATATYPE) = 'SUBTREE'")
                             .arg(person)));
}

int WorkspaceNodeNumber(SharedState& state, int controlRecord, const QString& workspaceName) {
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT SYSTEM_ID, DATA FROM [OWNER].REGISTRY WHERE ENTITYID = %1 AND UPPER(NAME) "
                     "LIKE 'WS%' AND UPPER(DATATYPE) = 'SUBTREE'")
          .arg(controlRecord),
      2);
  const QString wanted = Trim(workspaceName).toUpper();
  for (const QStringList& row : read.Rows)
    if (Trim(row[1]).toUpper() == wanted) return ValAsInt(row[0]);
  return 0;
}

int ItemNodeNumber(SharedState& state, int workspaceNode, const WorkspaceItemRemoval& r) {
  const QString property =
      r.LinkID != 0 ? QStringLiteral("NAME = 'LINKID' AND DATA") + DataIs(state, FormatWhole(r.LinkID))
                    : QStringLiteral("NAME = 'NAME' AND DATA") + DataIs(state, r.Workspace_Item);
  return ValAsInt(
      RunForValue(state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].REGISTRY WHERE ENTITYID = %1 AND "
                                        "SYSTEM_ID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE %2)")
                             .arg(workspaceNode)
                             .arg(property)));
}

// The item's node and its workspace node, looked up from the user down; false (after its message)
// when the user, the control record or the workspace cannot be found. `item` stays 0 when the
// workspace holds no such item.
bool LookUpItem(SharedState& state, const WorkspaceItemRemoval& r, const QString& library, int& workspace,
                int& item) {
  const int person = PersonNumber(state, r.User_ID);
  if (person == 0) {
    LogWithSeparator(state, QStringLiteral("Error: Unable to identify system_id for user %1 in library %2")
                                .arg(r.User_ID, library));
    return false;
  }
  const int control = ControlRecordNumber(state, person);
  if (control == 0) {
    LogWithSeparator(
        state,
        QStringLiteral("Warning: Unable to identify the workspace control record for user %1 in library %2")
            .arg(r.User_ID, library));
    return false;
  }
  workspace = WorkspaceNodeNumber(state, control, r.Workspace_Name);
  if (workspace == 0) {
    LogWithSeparator(
        state, QStringLiteral(
                   "Warning: Unable to identify the workspace registry system_id for user %1 in library %2")
                   .arg(r.User_ID, library));
    return false;
  }
  item = ItemNodeNumber(state, workspace, r);
  return true;
}

// Steps from the connection on; the result of the removal.
bool RemoveInWorkingLibrary(SharedState& state, const WorkspaceItemRemoval& r) {
  const QString chosen = r.ItemNode != 0 ? ConnectedLibraryName(state) : WorkingLibrary(state, r);
  if (!ConnectLibrary(state, chosen)) {
    LogWithSeparator(
        state, QStringLiteral("Error: Unable to connect to library %1 for user %2").arg(chosen, r.User_ID));
    return false;
  }
  const QString library = ConnectedLibraryName(state);
  int workspace = 0;
  int item = r.ItemNode;
  if (item == 0 && !LookUpItem(state, r, library, workspace, item)) return false;
  if (item == 0) {
    LogWithSeparator(state,
                     QStringLiteral("Warning: Unable to identify the registry system_id for user %1 item %2 "
                                    "in library %3")
                         .arg(r.User_ID, Quoted(r.Workspace_Item), library));
    return true;
  }
  LogWithSeparator(state, QStringLiteral("Removing workspace item %1 from workspace %2 for user %3")
                              .arg(Quoted(r.Workspace_Item), Quoted(r.Workspace_Name), r.User_ID));
  bool refused = false;
  RunChange(state,
            QStringLiteral("DELETE FROM [OWNER].REGISTRY WHERE SYSTEM_ID = %1 OR ENTITYID = %1").arg(item),
            &refused);
  // A deletion the database refused left the item where it was.
  if (refused) return false;
  if (r.UsePrimaryLibrary && r.SortAfter && workspace != 0) SortWorkspace(state, workspace);
  LogWithSeparator(state, QStringLiteral("%1 removed from workspace %2 for %3")
                              .arg(Quoted(r.Workspace_Item), Quoted(r.Workspace_Name), r.User_ID));
  RefreshClientViews(state);
  return true;
}

}  // namespace

bool RemoveFromWorkspace(SharedState& state, const WorkspaceItemRemoval& request) {
  if (!CheckFusion(state, QStringLiteral("RemoveFromWorkspace"))) return false;
  if (!state.Session.LibraryObject) {
    LogWithSeparator(state, QStringLiteral("Error: Library object not set - cannot continue"));
    return false;
  }
  if (!Identified(state, request)) return false;
  const QString entryLibrary = ConnectedLibraryName(state);
  const QString entryStatus = state.Ui ? state.Ui->StatusText() : QString();
  ShowStatus(state,
             QStringLiteral("Preparing to remove %1 from workspace %2 for user %3")
                 .arg(Quoted(request.Workspace_Item), Quoted(request.Workspace_Name), request.User_ID));
  WriteLog(state, DashLine());
  bool result = false;
  try {
    result = RemoveInWorkingLibrary(state, request);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("RemoveFromWorkspace"), QString::fromUtf8(e.what()));
    WriteLog(state, DashLine());
    result = false;
  }
  Skippable([&] { WriteLog(state, DashLine()); });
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
