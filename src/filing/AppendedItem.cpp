// The sort after filing: a folder whose chain was in order gets one item appended at its end, and
// only that item, the row before it and the row that takes it in change. Every read goes through
// the chain's keys (the row with NEXT 0, the row pointing at it) or one pass over the folder's names
// inside the database, so the cost does not grow with the rows carried across to the program.
#include <vector>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FilingSteps.h"
#include "filing/FolderChain.h"

namespace amb {

namespace {

// The rows of the folder's chain in its own library.
QString Members(const QString& folderLibrary, int parent) {
  return QStringLiteral("FI.PARENT = %1 AND FI.PARENT_LIBRARY = %2")
      .arg(parent)
      .arg(RemoteLibraryIdSql(folderLibrary));
}

struct Link {
  QString SystemId;
  QString Next;
  QString IsFirst;
};

std::vector<Link> ReadLinks(SharedState& state, const QString& statement) {
  std::vector<Link> links;
  RunSQL(state, statement);
  const int rows = SqlFailed(state) || !state.Session.SQLObject ? 0 : state.Session.SQLObject->RowCount();
  for (int i = 0; i < rows; ++i) {
    links.push_back({Trim(SqlValue(state, 1)), Trim(SqlValue(state, 2)), Trim(SqlValue(state, 3))});
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return links;
}

// The chain's last row; none when the folder has no single last row. NEXT 0 and NEXT NULL are read
// as two selects, each a seek on the folder's NEXT index.
bool ReadTail(SharedState& state, const QString& members, ChainItem& tail) {
  const QString head =
      QStringLiteral(
          "SELECT %1 FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL, "
          "[OWNER].REMOTE_LIBRARIES RL WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID AND FI.LIBRARY = "
          "RL.SYSTEM_ID AND %2 AND FI.%3")
          .arg(ChainItemColumns(state), members, NextColumn(state));
  RunSQL(state, head + QStringLiteral(" = 0 UNION ALL ") + head + QStringLiteral(" IS NULL"));
  const bool single =
      !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() == 1;
  if (single) tail = ReadChainItem(state);
  ReleaseSqlResults(state);
  return single && !tail.SystemId.isEmpty() && !tail.DisplayName.isEmpty();
}

// The row the appended item follows in name order: the last in the chain of the rows that carry the
// greatest name not above the item's.
bool FindPredecessor(SharedState& state, const QString& members, const ChainItem& item, Link& predecessor) {
  const QString notItem = QStringLiteral(" AND FI.SYSTEM_ID <> ") + FormatWhole(Val(item.SystemId));
  const QString name =
      RunForValue(state, QStringLiteral("SELECT MAX(FI.DISPLAYNAME) FROM [OWNER].FOLDER_ITEM FI "
                                        "WHERE %1%2 AND FI.DISPLAYNAME <= '%3'")
                             .arg(members, notItem, FixSQLText(item.DisplayName)));
  if (name.isEmpty()) return false;
  const std::vector<Link> equals = ReadLinks(
      state,
      QStringLiteral("SELECT FI.SYSTEM_ID, FI.%1, FI.ISFIRST FROM [OWNER].FOLDER_ITEM FI WHERE %2%3 AND "
                     "FI.DISPLAYNAME = '%4'")
          .arg(NextColumn(state), members, notItem, FixSQLText(name)));
  int found = 0;
  for (const Link& candidate : equals) {
    bool followedByEqual = false;
    for (const Link& other : equals)
      if (Val(other.SystemId) == Val(candidate.Next)) followedByEqual = true;
    if (followedByEqual) continue;
    predecessor = candidate;
    ++found;
  }
  return found == 1;
}

QString FirstFlag(const QString& isFirst) {
  return isFirst.toUpper() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
}

}  // namespace

bool PlaceAppendedItem(SharedState& state, int parent, const QString& folderLibrary, bool& changed) {
  const QString members = Members(folderLibrary, parent);
  ChainItem item;
  if (!ReadTail(state, members, item)) return false;
  const std::vector<Link> before = ReadLinks(
      state, QStringLiteral(
                 "SELECT FI.SYSTEM_ID, FI.%1, FI.ISFIRST FROM [OWNER].FOLDER_ITEM FI WHERE %2 AND FI.%1 = %3")
                 .arg(NextColumn(state), members, FormatWhole(Val(item.SystemId))));
  if (before.size() != 1) return false;
  Link predecessor;
  if (!FindPredecessor(state, members, item, predecessor)) return false;

  if (Val(predecessor.SystemId) == Val(before.front().SystemId)) {
    if (item.IsFirst.toUpper() != QLatin1String("N")) {
      WriteChainLink(state, item.SystemId, 0, QStringLiteral("N"));
      changed = true;
    }
  } else {
    const Link& previous = before.front();
    WriteChainLink(state, previous.SystemId, 0, FirstFlag(previous.IsFirst));
    WriteChainLink(state, predecessor.SystemId, Val(item.SystemId), FirstFlag(predecessor.IsFirst));
    WriteChainLink(state, item.SystemId, Val(predecessor.Next), QStringLiteral("N"));
    changed = true;
  }
  if (!item.ItemLibrary.isEmpty() && !SameLibrary(item.ItemLibrary, folderLibrary) &&
      WriteMirrorRows(state, parent, folderLibrary, {item}))
    changed = true;
  return true;
}

}  // namespace amb
