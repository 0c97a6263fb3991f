#include "security/workspaces/WorkspaceRegistry.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

QString Literal(const QString& text) {
  return QuotedSqlText(text);
}

// A node and the property rows under it go together, in one statement so that neither can stay
// without the other; used where a node could not be finished. Rows of user scope name a person in
// ENTITYID, not a node, and are never among them.
void RemoveNode(SharedState& state, int node) {
  if (node == 0) return;
  RunAndRelease(state, QStringLiteral("DELETE FROM [OWNER].REGISTRY WHERE SYSTEM_ID = %1 OR (ENTITYID = %1 "
                                      "AND UPPER(ENTITYSCOPE) = 'REGISTRY')")
                           .arg(node));
}

int FindControlRecord(SharedState& state, int userId) {
  return ClampToInt(
      RunForNumber(state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].REGISTRY WHERE ENTITYID = %1 "
                                         "AND UPPER(NAME) = 'WORKSPACES' AND UPPER(DATATYPE) = 'SUBTREE'")
                              .arg(userId)));
}

bool CreateControlRecord(SharedState& state, int& userWsSid, int userId) {
  LogWithDash(state, QStringLiteral("Creating workspace control record for user %1").arg(userId));
  userWsSid = NextSystemKey(state);
  ReleaseSqlResults(state);
  if (userWsSid == 0) {
    LogNoSystemKey(state);
    return false;
  }
  RunSQL(state,
         QStringLiteral("INSERT INTO [OWNER].REGISTRY (SYSTEM_ID, DATA, TYPE, ENTITYSCOPE, ENTITYID, NAME, "
                        "DATATYPE) VALUES(%1, '%2 ', 'PROPERTY', 'USER', %2, 'WORKSPACES', 'SubTree')")
             .arg(userWsSid)
             .arg(userId));
  const bool written = SqlRowsAffected(state) > 0;
  ReleaseSqlResults(state);
  if (!written)
    LogWithDash(
        state,
        QStringLiteral("Error: Unable to create workspace control record %1  for user %1").arg(userId));
  return written;
}

// A name as the registry stores it: line breaks as blanks, trimmed.
// Stored names are trimmed when written, so the name looked for is trimmed as well: a name with a
// blank at either end finds its workspace again instead of making another one.
int FindWorkspaceNode(SharedState& state, int userWsSid, const QString& workspaceName) {
  RunSQL(state, QStringLiteral("SELECT SYSTEM_ID, DATA FROM [OWNER].REGISTRY WHERE ENTITYID = %1 "
                               "AND UPPER(NAME) LIKE 'WS%' AND UPPER(DATATYPE) = 'SUBTREE'")
                    .arg(userWsSid));
  const QString wanted = StoredSqlText(workspaceName).toUpper();
  int found = 0;
  for (int row = 0, count = SqlRowCount(state); row < count && found == 0; ++row) {
    if (StoredSqlText(SqlValue(state, 2)).toUpper() == wanted) found = ClampToInt(SqlNumber(state, 1));
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return found;
}

bool CreateWorkspaceNode(SharedState& state, int& thisWsSid, int userWsSid, int userId,
                         const QString& workspaceName, const QString& folderLibrary) {
  ShowStatus(state, QStringLiteral("Adding workspace \"%1\" for user %2 (User's workspace library is %3)")
                        .arg(workspaceName)
                        .arg(userId)
                        .arg(ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  thisWsSid = NextSystemKey(state);
  ReleaseSqlResults(state);
  if (thisWsSid == 0) {
    LogNoSystemKey(state);
    return false;
  }
  const QString nodeName = QStringLiteral("WS-") + NodeName(workspaceName);
  RunSQL(state,
         QStringLiteral("INSERT INTO [OWNER].REGISTRY (SYSTEM_ID, DATA, TYPE, ENTITYSCOPE, ENTITYID, NAME, "
                        "DATATYPE) VALUES(%1, %2, 'PROPERTY', 'REGISTRY', %3, %4, 'SubTree')")
             .arg(thisWsSid)
             .arg(Literal(workspaceName))
             .arg(userWsSid)
             .arg(Literal(nodeName)));
  const bool written = SqlRowsAffected(state) > 0;
  ReleaseSqlResults(state);
  if (!written) {
    LogWithDash(
        state,
        QStringLiteral("Error: Unable to create workspace %1 for user %2").arg(workspaceName).arg(userId));
    return false;
  }
  const QString name = StoredSqlText(workspaceName);
  const bool complete =
      InsertRegistryProperty(state, thisWsSid, QStringLiteral("String"), QStringLiteral("NAME"), name) &&
      InsertRegistryProperty(state, thisWsSid, QStringLiteral("String"), QStringLiteral("DESCRIPTION"),
                             name + u'-' + folderLibrary) &&
      InsertRegistryProperty(state, thisWsSid, QStringLiteral("String"), QStringLiteral("DATE"),
                             state.Now().date().toString(QStringLiteral("yyyy-MM-dd"))) &&
      InsertRegistryProperty(state, thisWsSid, QStringLiteral("Boolean"), QStringLiteral("FAVORITE"),
                             QStringLiteral("0")) &&
      InsertRegistryProperty(state, thisWsSid, QStringLiteral("String"), nodeName, QString());
  if (!complete) {
    RemoveNode(state, thisWsSid);
    thisWsSid = 0;
    LogWithDash(state,
                QStringLiteral("Error: Unable to finish workspace %1 for user %2 - it was taken out again")
                    .arg(workspaceName)
                    .arg(userId));
    return false;
  }
  return true;
}

int HighestOrderNumber(SharedState& state, int workspaceNode) {
  RunSQL(state, QStringLiteral("SELECT DATA FROM [OWNER].REGISTRY WHERE UPPER(NAME) = 'ORDERNUMBER' "
                               "AND ENTITYID IN (SELECT SYSTEM_ID FROM [OWNER].REGISTRY WHERE ENTITYID = %1)")
                    .arg(workspaceNode));
  int highest = 0;
  for (int row = 0, count = SqlRowCount(state); row < count; ++row) {
    highest = std::max(highest, ClampToInt(Val(SqlValue(state, 1))));
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return highest;
}

}  // namespace

RegistryWrite WriteRegistryProperty(SharedState& state, int node, const QString& dataType,
                                    const QString& name, const QString& data, int* affected) {
  const int key = NextSystemKey(state);
  ReleaseSqlResults(state);
  if (key == 0) {
    LogNoSystemKey(state);
    return RegistryWrite::NoKey;
  }
  RunSQL(state,
         QStringLiteral("INSERT INTO [OWNER].REGISTRY (TYPE, ENTITYSCOPE, DATATYPE, NAME, DATA, ENTITYID, "
                        "SYSTEM_ID) VALUES('PROPERTY', 'REGISTRY', '%1', %2, %3, %4, %5)")
             .arg(dataType, Literal(name), Literal(data))
             .arg(node)
             .arg(key));
  const int written = SqlRowsAffected(state);
  ReleaseSqlResults(state);
  if (affected) *affected += written;
  return written > 0 ? RegistryWrite::Written : RegistryWrite::NotWritten;
}

bool InsertRegistryProperty(SharedState& state, int node, const QString& dataType, const QString& name,
                            const QString& data) {
  return WriteRegistryProperty(state, node, dataType, name, data) == RegistryWrite::Written;
}

QString NodeName(const QString& text) {
  return StoredSqlText(LeftCharacters(text, 13));
}

void LogNoSystemKey(SharedState& state) {
  LogWithDash(state,
              QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue."));
}

bool CreateWorkspace(SharedState& state, int& userWsSid, int userId, int& thisWsSid,
                     const QString& workspaceName, const QString& folderLibrary) {
  if (userWsSid == 0) userWsSid = FindControlRecord(state, userId);
  if (userWsSid == 0 && !CreateControlRecord(state, userWsSid, userId)) return false;
  if (thisWsSid == 0) thisWsSid = FindWorkspaceNode(state, userWsSid, workspaceName);
  if (thisWsSid != 0) return true;
  if (!CreateWorkspaceNode(state, thisWsSid, userWsSid, userId, workspaceName, folderLibrary)) return false;
  ShowStatus(
      state,
      QStringLiteral("Workspace \"%1\" successfully created for user %2").arg(workspaceName).arg(userId));
  WriteLog(state, EqualsLine());
  return true;
}

std::vector<RegistryItem> ReadWorkspaceItems(SharedState& state, int workspaceNode) {
  RunSQL(state, QStringLiteral("SELECT SYSTEM_ID, DATA FROM [OWNER].REGISTRY "
                               "WHERE UPPER(ENTITYSCOPE) = 'REGISTRY' AND UPPER(TYPE) = 'PROPERTY' "
                               "AND UPPER(DATATYPE) = 'STRING' AND UPPER(NAME) LIKE 'WM%' AND ENTITYID = %1")
                    .arg(workspaceNode));
  std::vector<RegistryItem> items;
  for (int row = 0, count = SqlRowCount(state); row < count; ++row) {
    const QString text = Trim(SqlValue(state, 2));
    if (!text.isEmpty()) items.push_back({ClampToInt(SqlNumber(state, 1)), text});
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return items;
}

QString ReadNodeProperty(SharedState& state, int node, const QString& name) {
  return RunForValue(state,
                     QStringLiteral("SELECT DATA FROM [OWNER].REGISTRY "
                                    "WHERE UPPER(ENTITYSCOPE) = 'REGISTRY' AND UPPER(TYPE) = 'PROPERTY' "
                                    "AND UPPER(DATATYPE) = 'STRING' AND UPPER(NAME) = '%1' "
                                    "AND ENTITYID = %2")
                         .arg(name.toUpper())
                         .arg(node));
}

bool WriteRegistryItem(SharedState& state, int workspaceNode, const RegistryItemValues& item,
                       const QString& userId, int& orderNumber) {
  orderNumber = 0;
  const int node = NextSystemKey(state);
  ReleaseSqlResults(state);
  if (node == 0) {
    LogNoSystemKey(state);
    return false;
  }
  RunSQL(state,
         QStringLiteral("INSERT INTO [OWNER].REGISTRY (SYSTEM_ID, DATA, TYPE, ENTITYSCOPE, ENTITYID, NAME, "
                        "DATATYPE) VALUES(%1, %2, 'PROPERTY', 'REGISTRY', %3, %4, 'String')")
             .arg(node)
             .arg(Literal(item.Text))
             .arg(workspaceNode)
             .arg(Literal(QStringLiteral("WM") + NodeName(item.Text))));
  const bool written = SqlRowsAffected(state) > 0;
  ReleaseSqlResults(state);
  if (!written) {
    const QString text = QStringLiteral("Error: Unable to create workspace for user ") + userId;
    if (DisplayErrors(state))
      ShowMessage(state, text, BoxIcon::Exclamation, BoxButtons::Ok, state.Program.AppTitle);
    LogWithDash(state, text);
    return false;
  }

  orderNumber = HighestOrderNumber(state, workspaceNode) + 1;
  const QString text = StoredSqlText(item.Text);
  const std::pair<QString, QString> properties[] = {
      {QStringLiteral("NAME"), text},
      {QStringLiteral("DESCRIPTION"), text + u'-' + item.Library},
      {QStringLiteral("ORDERNUMBER"), QString::number(orderNumber)},
      {QStringLiteral("TYPE"), item.Type},
      {QStringLiteral("LINKID"), QString::number(item.LinkId)},
      {QStringLiteral("LINKNAME"), text},
      {QStringLiteral("LIBRARY"), item.Library},
  };
  for (const auto& [name, value] : properties) {
    if (InsertRegistryProperty(state, node, QStringLiteral("String"), name, value)) continue;
    RemoveNode(state, node);
    orderNumber = 0;
    LogWithDash(state, QStringLiteral("Error: Unable to add workspace item \"%1\" for user %2 - its %3 entry "
                                      "could not be written")
                           .arg(item.Text, userId, name));
    return false;
  }
  return true;
}

}  // namespace amb
