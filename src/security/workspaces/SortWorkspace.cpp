/*
 * Renumbers the ORDERNUMBER registry values of a workspace's items so they run 1, 2, 3 … in the
 * order of the items' names. SortWorkspace hands the work to Sort, which reads the items through
 * ReadItems, writes the changed numbers with Renumber, then compares CountQuery's count with what
 * it read; a different count makes it read and renumber once more. Query results sit in the shared
 * session state from RunSQL until ReleaseSqlResults. A std::exception ends the sort with false.
 */
#include "security/workspaces/SortWorkspace.h"

#include <QString>
#include <algorithm>
#include <exception>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

// One item as read: its name, its current order number as text, and the SYSTEM_ID of the
// ORDERNUMBER row that Renumber updates.
struct OrderedItem {
  QString Name;
  QString OrderNumber;
  QString OrderRowId;
};

// R3 is each registry row whose ENTITYID is the workspace; R1 and R2 are that row's NAME and
// ORDERNUMBER properties. %1 is the name column, quoted per engine, and %2 the workspace's
// SYSTEM_ID.
const QString kItemJoin = QStringLiteral(
    " FROM [OWNER].REGISTRY R1, [OWNER].REGISTRY R2, [OWNER].REGISTRY R3 "
    "WHERE R1.ENTITYID = R2.ENTITYID "
    "AND R2.ENTITYID = R3.SYSTEM_ID AND R1.%1 = 'NAME' AND R2.%1 = 'ORDERNUMBER' AND R3.ENTITYID = %2");

// NAME is quoted the way each engine quotes a name. SQL Server orders the names by its collation,
// which ignores case. On Oracle DATA is a large text, which a query cannot order by, so the items
// are put in order here, without regard to case, as SQL Server would.
QString ItemQuery(const SharedState& state, int workspaceSid) {
  const bool oracle = IsOracle(state);
  const QString join = kItemJoin.arg(oracle ? QStringLiteral("NAME") : QStringLiteral("[NAME]"),
                                     QString::number(workspaceSid));
  if (oracle) return QStringLiteral("SELECT R1.DATA, R2.DATA, R2.SYSTEM_ID, R3.ENTITYID") + join;
  // The name is cut to 255 characters both when selected and when ordered, which is why the Oracle
  // sort compares only the first 255 as well.
  return QStringLiteral("SELECT CONVERT(VARCHAR(255), R1.DATA), R2.DATA, R2.SYSTEM_ID, R3.ENTITYID") + join +
         QStringLiteral(" ORDER BY CONVERT(VARCHAR(255), R1.DATA) ASC");
}

QString CountQuery(const SharedState& state, int workspaceSid) {
  const bool oracle = IsOracle(state);
  return QStringLiteral("SELECT COUNT(*)") +
         kItemJoin.arg(oracle ? QStringLiteral("NAME") : QStringLiteral("[NAME]"),
                       QString::number(workspaceSid));
}

// Runs the item query, once more after a failure.
void RunItemQuery(SharedState& state, int workspaceSid) {
  RunSQL(state, ItemQuery(state, workspaceSid));
  // A retry happens only when a result object exists and reports a failure.
  if (!state.Session.SQLObject || !SqlFailed(state)) return;
  LogWithDash(state, QStringLiteral(
                         "Warning: An error occured obtaining the workspace item(s) - will retry one time"));
  ReleaseSqlResults(state);
  RunSQL(state, ItemQuery(state, workspaceSid));
}

// The items as the query returned them; nothing when the workspace is empty or too large to sort.
std::vector<OrderedItem> ReadItems(SharedState& state, int workspaceSid) {
  RunItemQuery(state, workspaceSid);
  const int count = SqlRowCount(state);
  std::vector<OrderedItem> items;
  const int limit = state.Rules.MaxItemsToSort;
  // A limit of 0 or 1 means no limit. With a limit of 500 and 600 items, nothing is returned and
  // the workspace is left as it is.
  if (count > 0 && limit > 1 && count > limit) {
    LogWithDash(state,
                QStringLiteral("Note: Workspace will NOT be sorted - %1 items in this workspace and the "
                               "maximum sort items is set to %2")
                    .arg(QString::number(count), QString::number(limit)));
    ReleaseSqlResults(state);
    return items;
  }
  for (int row = 0; row < count; ++row) {
    const QString name = SqlValue(state, 1);
    // Rows with an empty name are dropped and get no number.
    if (!name.isEmpty()) items.push_back({name, SqlValue(state, 2), SqlValue(state, 3)});
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  // stable_sort keeps the query's order for names that differ only in case.
  if (IsOracle(state))
    std::stable_sort(items.begin(), items.end(), [](const OrderedItem& a, const OrderedItem& b) {
      return a.Name.left(255).compare(b.Name.left(255), Qt::CaseInsensitive) < 0;
    });
  return items;
}

void Renumber(SharedState& state, const std::vector<OrderedItem>& items) {
  const int n = static_cast<int>(items.size());
  ShowStatus(state, QStringLiteral("%1 workspace item(s) may need sorting").arg(n));
  WriteLog(state, DashLine());
  // Positions start at 1: with stored numbers "2", "1", "3", the first item gets 1 written, the
  // second 2, and the third is skipped because it already holds 3. An item whose row id reads as 0
  // is never written.
  for (int i = 1; i <= n; ++i) {
    const OrderedItem& item = items[static_cast<size_t>(i - 1)];
    const double rowId = Val(item.OrderRowId);
    if (Val(item.OrderNumber) != i && rowId != 0)
      RunAndRelease(state, QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = '%1' WHERE SYSTEM_ID = %2")
                               .arg(QString::number(i), FormatWhole(rowId)));
    // Every 100th item, when there is a user interface, shows progress and signals the monitor.
    if (i % 100 == 0 && state.Ui) {
      state.Ui->SetStatusText(
          QStringLiteral("Sorting workspace item %1 of %2").arg(QString::number(i), QString::number(n)));
      MonitorHeartbeat(state);
    }
  }
}

bool Sort(SharedState& state, int workspaceSid) {
  // At most two passes; the second returns without a recount. Fewer than two items, including a
  // workspace too large to sort, end at once with true.
  for (bool firstPass = true;; firstPass = false) {
    const std::vector<OrderedItem> items = ReadItems(state, workspaceSid);
    if (items.size() <= 1) return true;
    Renumber(state, items);
    if (!firstPass) return true;
    LogWithDash(state, QStringLiteral("Verifying count of workspace item(s)"));
    const int count = ClampToInt(RunForNumber(state, CountQuery(state, workspaceSid)));
    // Example: 10 items were renumbered but 11 now exist; the second pass reads all 11 and numbers
    // them.
    if (count == static_cast<int>(items.size())) return true;
    LogWithDash(state, QStringLiteral("Notice: The count of workspace item(s) has changed - resorting"));
  }
}

}  // namespace

bool SortWorkspace(SharedState& state, int workspaceSid) {
  ShowStatus(state, QStringLiteral("Preparing to sort workspace with System_ID %1 in library %2")
                        .arg(QString::number(workspaceSid), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  bool result = true;
  try {
    result = Sort(state, workspaceSid);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("SortWorkspace"), QString::fromUtf8(e.what()));
    result = false;
  }
  WriteLog(state, DashLine());
  return result;
}

}  // namespace amb
