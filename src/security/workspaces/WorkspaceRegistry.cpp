/*
 * Reads and writes the registry rows that make up a user's workspaces: a control record per user,
 * workspace nodes under it, item nodes under each workspace, and property rows under each node.
 * New rows take their SYSTEM_IDs one at a time from NextSystemKey. A node and its properties then
 * go into the table as one INSERT statement, so the node is written whole or not at all.
 * CreateWorkspace chains the look-ups and creations and compares the count of failed statements so
 * that a failed look-up never leads to a create. Item order numbers are one past the highest
 * already under the workspace.
 */
#include "security/workspaces/WorkspaceRegistry.h"

#include <QStringList>
#include <vector>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

// Every name and data value that enters SQL text in this file goes through here, so each becomes a
// quoted literal.
QString Literal(const QString& text) {
  return QuotedSqlText(text);
}

// A row as it is written: its new key, the row it hangs under and what it holds.
struct KeyedRow {
  // A key drawn from NextSystemKey for this row; it becomes SYSTEM_ID.
  int Key;
  // Written as ENTITYID: the workspace or control node for a node row, the new node's key for a
  // property row.
  int Parent;
  // Borrowed: InsertNodeWhole and InsertPropertiesWhole point it into their callers' rows, which
  // outlive the statement built here.
  const RegistryRow* Row;
};

// The rows in one statement: all of them or none. True when every row was written.
bool InsertRowsWhole(SharedState& state, const std::vector<KeyedRow>& rows) {
  // Oracle needs a FROM clause on a SELECT of constants, so each SELECT there ends in FROM DUAL;
  // other databases take the bare SELECT.
  const QString from = IsOracle(state) ? QStringLiteral(" FROM DUAL") : QString();
  QStringList selects;
  // One SELECT per row, with columns in INSERT order. For three rows the statement reads "INSERT
  // ... SELECT ... UNION ALL SELECT ... UNION ALL SELECT ...". UNION ALL keeps identical rows,
  // which UNION would merge.
  for (const KeyedRow& r : rows)
    selects << QStringLiteral("SELECT %1, %2, 'PROPERTY', 'REGISTRY', %3, %4, '%5'%6")
                   .arg(QString::number(r.Key), Literal(r.Row->Data), QString::number(r.Parent),
                        Literal(r.Row->Name), r.Row->DataType, from);
  RunSQL(state,
         QStringLiteral(
             "INSERT INTO [OWNER].REGISTRY (SYSTEM_ID, DATA, TYPE, ENTITYSCOPE, ENTITYID, NAME, DATATYPE) ") +
             selects.join(QStringLiteral(" UNION ALL ")));
  // A node with seven properties has eight SELECTs, so exactly eight rows affected counts as
  // written. The count is read before the results are released.
  const bool written = SqlRowsAffected(state) == static_cast<int>(selects.size());
  ReleaseSqlResults(state);
  return written;
}

// `count` new system keys; empty (logged) when one could not be had.
std::vector<int> NewKeys(SharedState& state, size_t count) {
  std::vector<int> keys;
  // Each key's results are released before the next key is asked for, so the calls do not overlap.
  for (size_t i = 0; i < count; ++i) {
    keys.push_back(NextSystemKey(state));
    ReleaseSqlResults(state);
    // A 0 key means none could be had. The keys already drawn are dropped, and the empty vector
    // tells the callers to write nothing.
    if (keys.back() == 0) {
      LogNoSystemKey(state);
      return {};
    }
  }
  return keys;
}

// The control record is the row under ENTITYID = userId named WORKSPACES of type SubTree; 0 when
// there is none. UPPER makes the 'SubTree' written by CreateControlRecord match 'SUBTREE'.
int FindControlRecord(SharedState& state, int userId) {
  return ClampToInt(
      RunForNumber(state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].REGISTRY "
                                         "WHERE ENTITYID = %1 "
                                         "AND UPPER(NAME) = 'WORKSPACES' AND UPPER(DATATYPE) = 'SUBTREE'")
                              .arg(userId)));
}

bool CreateControlRecord(SharedState& state, int& userWsSid, int userId) {
  LogWithDash(state, QStringLiteral("Creating workspace control record for user %1").arg(userId));
  // The control record gets its own single key here and is inserted outside InsertNodeWhole, as
  // one row with no properties.
  userWsSid = NextSystemKey(state);
  ReleaseSqlResults(state);
  if (userWsSid == 0) {
    LogNoSystemKey(state);
    return false;
  }
  // %2 fills both DATA, as the user id followed by a blank, and ENTITYID. ENTITYSCOPE is 'USER'
  // here, while the other rows are 'REGISTRY'.
  RunSQL(state,
         QStringLiteral(
             "INSERT INTO [OWNER].REGISTRY (SYSTEM_ID, DATA, TYPE, ENTITYSCOPE, ENTITYID, NAME, DATATYPE) "
             "VALUES(%1, '%2 ', 'PROPERTY', 'USER', %2, 'WORKSPACES', 'SubTree')")
             .arg(QString::number(userWsSid), QString::number(userId)));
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
  // Candidates are SubTree rows under the control record whose NAME starts with WS. NAME holds
  // only a cut name, so the full name is compared in DATA below.
  RunSQL(state, QStringLiteral("SELECT SYSTEM_ID, DATA FROM [OWNER].REGISTRY "
                               "WHERE ENTITYID = %1 "
                               "AND UPPER(NAME) LIKE 'WS%' AND UPPER(DATATYPE) = 'SUBTREE'")
                    .arg(userWsSid));
  // Stored form and upper case on both sides: "Projects " and "projects" both match a DATA of
  // "PROJECTS".
  const QString wanted = StoredSqlText(workspaceName).toUpper();
  int found = 0;
  for (int row = 0, count = SqlRowCount(state); row < count && found == 0; ++row) {
    // Columns are numbered from 1, so 2 is DATA and 1 is SYSTEM_ID. The loop stops at the first
    // match.
    if (StoredSqlText(SqlValue(state, 2)).toUpper() == wanted) found = ClampToInt(SqlNumber(state, 1));
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return found;
}

bool CreateWorkspaceNode(SharedState& state, int& thisWsSid, int userWsSid, int userId,
                         const QString& workspaceName, const QString& folderLibrary) {
  ShowStatus(state, QStringLiteral("Adding workspace \"%1\" for user %2 (User's workspace library is %3)")
                        .arg(workspaceName, QString::number(userId), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  // NodeName keeps 13 characters, so "Quarterly Reports" gives "WS-Quarterly Rep". Two workspaces
  // whose names start alike share a NAME and are told apart by DATA.
  const QString nodeName = QStringLiteral("WS-") + NodeName(workspaceName);
  const QString name = StoredSqlText(workspaceName);
  // The node row holds the raw name in DATA. Its five properties hold the stored name, the name
  // with the library, today's date, FAVORITE 0 and an empty row named like the node.
  thisWsSid =
      InsertNodeWhole(state, userWsSid, {QStringLiteral("SubTree"), nodeName, workspaceName},
                      {{QStringLiteral("String"), QStringLiteral("NAME"), name},
                       {QStringLiteral("String"), QStringLiteral("DESCRIPTION"), name + u'-' + folderLibrary},
                       {QStringLiteral("String"), QStringLiteral("DATE"),
                        state.Now().date().toString(QStringLiteral("yyyy-MM-dd"))},
                       {QStringLiteral("Boolean"), QStringLiteral("FAVORITE"), QStringLiteral("0")},
                       {QStringLiteral("String"), nodeName, QString()}});
  if (thisWsSid == 0) {
    LogWithDash(state, QStringLiteral("Error: Unable to create workspace %1 for user %2")
                           .arg(workspaceName, QString::number(userId)));
    return false;
  }
  return true;
}

// ORDERNUMBER rows are looked for one level down, under each item node whose parent is the
// workspace node. With the numbers 1, 2 and 5 there, the result is 5; an empty workspace gives 0,
// so its first item gets 1.
int HighestOrderNumber(SharedState& state, int workspaceNode) {
  RunSQL(state, QStringLiteral("SELECT DATA FROM [OWNER].REGISTRY "
                               "WHERE UPPER(NAME) = 'ORDERNUMBER' "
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
  // The key is drawn first. Without one the insert is never run.
  const int key = NextSystemKey(state);
  ReleaseSqlResults(state);
  if (key == 0) {
    LogNoSystemKey(state);
    return RegistryWrite::NoKey;
  }
  RunSQL(state,
         QStringLiteral(
             "INSERT INTO [OWNER].REGISTRY (TYPE, ENTITYSCOPE, DATATYPE, NAME, DATA, ENTITYID, SYSTEM_ID) "
             "VALUES('PROPERTY', 'REGISTRY', '%1', %2, %3, %4, %5)")
             .arg(dataType, Literal(name), Literal(data), QString::number(node), QString::number(key)));
  const int written = SqlRowsAffected(state);
  ReleaseSqlResults(state);
  // Adds to the caller's running total rather than setting it, so one counter can sum several
  // writes.
  if (affected) *affected += written;
  return written > 0 ? RegistryWrite::Written : RegistryWrite::NotWritten;
}

bool InsertRegistryProperty(SharedState& state, int node, const QString& dataType, const QString& name,
                            const QString& data) {
  return WriteRegistryProperty(state, node, dataType, name, data) == RegistryWrite::Written;
}

QString NodeName(const QString& text) {
  // The text is cut to 13 characters before it is trimmed, so a cut that ends in blanks yields
  // fewer than 13 characters.
  return StoredSqlText(LeftCharacters(text, 13));
}

void LogNoSystemKey(SharedState& state) {
  LogWithDash(state,
              QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue."));
}

bool CreateWorkspace(SharedState& state, int& userWsSid, int userId, int& thisWsSid,
                     const QString& workspaceName, const QString& folderLibrary) {
  // A look-up that failed says nothing about what exists: nothing is created on it, or the user
  // would get a second control record or workspace.
  const int failedBefore = state.Run.FailedStatements;
  // Counts every statement that failed since entry, so the second check also covers the work done
  // before it.
  const auto lookUpFailed = [&] {
    if (state.Run.FailedStatements == failedBefore) return false;
    LogWithDash(state, QStringLiteral("Error: Unable to read the workspaces of user %1").arg(userId));
    return true;
  };
  if (userWsSid == 0) userWsSid = FindControlRecord(state, userId);
  if (lookUpFailed()) {
    userWsSid = 0;
    return false;
  }
  if (userWsSid == 0 && !CreateControlRecord(state, userWsSid, userId)) return false;
  if (thisWsSid == 0) thisWsSid = FindWorkspaceNode(state, userWsSid, workspaceName);
  if (lookUpFailed()) {
    thisWsSid = 0;
    return false;
  }
  // An existing workspace is returned as found: no status is shown, no property is written and
  // folderLibrary goes unused.
  if (thisWsSid != 0) return true;
  if (!CreateWorkspaceNode(state, thisWsSid, userWsSid, userId, workspaceName, folderLibrary)) return false;
  ShowStatus(state, QStringLiteral("Workspace \"%1\" successfully created for user %2")
                        .arg(workspaceName, QString::number(userId)));
  WriteLog(state, EqualsLine());
  return true;
}

std::vector<RegistryItem> ReadWorkspaceItems(SharedState& state, int workspaceNode) {
  // Item nodes are String rows named WM… directly under the workspace node. No ORDER BY is given,
  // so the order is whatever the database returns.
  RunSQL(state, QStringLiteral("SELECT SYSTEM_ID, DATA FROM [OWNER].REGISTRY "
                               "WHERE UPPER(ENTITYSCOPE) = 'REGISTRY' AND UPPER(TYPE) = 'PROPERTY' "
                               "AND UPPER(DATATYPE) = 'STRING' AND UPPER(NAME) LIKE 'WM%' AND ENTITYID = %1")
                    .arg(workspaceNode));
  std::vector<RegistryItem> items;
  for (int row = 0, count = SqlRowCount(state); row < count; ++row) {
    // Items whose trimmed text is empty are skipped and do not reach the caller.
    const QString text = Trim(SqlValue(state, 2));
    if (!text.isEmpty()) items.push_back({ClampToInt(SqlNumber(state, 1)), text});
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return items;
}

QString ReadNodeProperty(SharedState& state, int node, const QString& name) {
  // The name is matched in upper case, so "name" and "NAME" find the same row.
  return RunForValue(state,
                     QStringLiteral("SELECT DATA FROM [OWNER].REGISTRY "
                                    "WHERE UPPER(ENTITYSCOPE) = 'REGISTRY' AND UPPER(TYPE) = 'PROPERTY' "
                                    "AND UPPER(DATATYPE) = 'STRING' AND UPPER(NAME) = '%1' AND ENTITYID = %2")
                         .arg(name.toUpper(), QString::number(node)));
}

bool WriteRegistryItem(SharedState& state, int workspaceNode, const RegistryItemValues& item,
                       const QString& userId, int& orderNumber) {
  // Counted before the write, from the rows already present.
  orderNumber = HighestOrderNumber(state, workspaceNode) + 1;
  const QString text = StoredSqlText(item.Text);
  // The item node takes "WM" plus 13 characters as its NAME and the raw text as its DATA. LINKNAME
  // repeats the stored text of NAME.
  const int node = InsertNodeWhole(
      state, workspaceNode, {QStringLiteral("String"), QStringLiteral("WM") + NodeName(item.Text), item.Text},
      {{QStringLiteral("String"), QStringLiteral("NAME"), text},
       {QStringLiteral("String"), QStringLiteral("DESCRIPTION"), text + u'-' + item.Library},
       {QStringLiteral("String"), QStringLiteral("ORDERNUMBER"), QString::number(orderNumber)},
       {QStringLiteral("String"), QStringLiteral("TYPE"), item.Type},
       {QStringLiteral("String"), QStringLiteral("LINKID"), QString::number(item.LinkId)},
       {QStringLiteral("String"), QStringLiteral("LINKNAME"), text},
       {QStringLiteral("String"), QStringLiteral("LIBRARY"), item.Library}});
  if (node == 0) {
    // Reset so that the caller holds no number that no stored item carries.
    orderNumber = 0;
    const QString message = QStringLiteral("Error: Unable to create workspace for user ") + userId;
    if (DisplayErrors(state))
      ShowMessage(state, message, BoxIcon::Exclamation, BoxButtons::Ok, state.Program.AppTitle);
    LogWithDash(state, message);
    return false;
  }
  return true;
}

// A node and its property rows in one statement: a failed or stopped run leaves the node whole or
// not at all, so no later run, of this computer or another, meets a node short of a row, and nothing
// written has to be taken out again.
int InsertNodeWhole(SharedState& state, int parent, const RegistryRow& node,
                    const std::vector<RegistryRow>& properties) {
  // One key more than there are properties: keys[0] is the node, and keys[i + 1] goes to
  // properties[i] with keys[0] as its parent. Seven properties draw eight keys.
  const std::vector<int> keys = NewKeys(state, properties.size() + 1);
  if (keys.empty()) return 0;
  std::vector<KeyedRow> rows{{keys[0], parent, &node}};
  for (size_t i = 0; i < properties.size(); ++i) rows.push_back({keys[i + 1], keys[0], &properties[i]});
  return InsertRowsWhole(state, rows) ? keys[0] : 0;
}

bool InsertPropertiesWhole(SharedState& state, int node, const std::vector<RegistryRow>& properties) {
  // With no rows the statement would be an INSERT with no SELECT, so nothing is run and the empty
  // set counts as written.
  if (properties.empty()) return true;
  const std::vector<int> keys = NewKeys(state, properties.size());
  if (keys.empty()) return false;
  std::vector<KeyedRow> rows;
  for (size_t i = 0; i < properties.size(); ++i) rows.push_back({keys[i], node, &properties[i]});
  return InsertRowsWhole(state, rows);
}

}  // namespace amb
