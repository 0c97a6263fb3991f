// The sort after filing: one item appended at the end of a folder's chain goes to its place by name,
// first, in the middle or last, and only that item, the row before it and the rows around its place
// change. That is the whole chain's name order only when the chain was in order before, so the rows
// around the place, the chain's head and its old end are checked against the folder's names first;
// whatever does not fit is left to the whole-chain sort. Every read is a seek on the folder's name or
// NEXT index but the check of a window of the chain's links, which looks for a row whose successor
// carries a lower name, as a stop, a hand edit or another program may leave anywhere in the chain
// where no seek around the item's place shows it. The same reads tell a run that passes through a
// folder whether its chain is in name order.
#include <QMap>
#include <QStringBuilder>
#include <algorithm>
#include <optional>
#include <vector>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/ChainCheckWindow.h"
#include "filing/FolderChain.h"

namespace amb {

namespace {

// The rows of the folder's chain in its own library, as `alias` names FOLDER_ITEM.
QString Members(const QString& folderLibrary, int parent, const QString& alias = QStringLiteral("FI")) {
  return alias % u".PARENT = " % QString::number(parent) % u" AND " % alias % u".PARENT_LIBRARY = " %
         RemoteLibraryIdSql(folderLibrary);
}

struct Link {
  double SystemId = 0;
  double Next = 0;
  QString IsFirst;
};
using Links = std::vector<Link>;

bool Holds(const Links& links, double systemId) {
  return std::any_of(links.begin(), links.end(), [&](const Link& l) { return l.SystemId == systemId; });
}

// `select`, a statement over FOLDER_ITEM FI that ends in its conditions, for the rows that end the
// chain: NEXT 0 and NEXT NULL as two selects, each a seek on the folder's NEXT index. Written at the
// end of `statement`.
void AppendTailRows(QString& statement, const SharedState& state, QStringView select) {
  const QString next = NextColumn(state);
  statement += select % u" AND FI." % next % u" = 0 UNION ALL " % select % u" AND FI." % next % u" IS NULL";
}

// The chain's last row; none when the folder has no single last row.
bool ReadTail(SharedState& state, const QString& members, ChainItem& tail) {
  const QString select =
      u"SELECT " % ChainItemColumns(state) %
      u" FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL, [OWNER].REMOTE_LIBRARIES RL "
      u"WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID AND FI.LIBRARY = RL.SYSTEM_ID AND " %
      members;
  QString statement;
  AppendTailRows(statement, state, select);
  RunSQL(state, std::move(statement));
  const bool single =
      !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() == 1;
  if (single) tail = ReadChainItem(state);
  ReleaseSqlResults(state);
  return single && !tail.SystemId.isEmpty() && !tail.DisplayName.isEmpty();
}

// The names that bound the item's place among the other rows: the least and the greatest, the
// greatest not above the item's and the least above it (empty when there is none), whether a row has
// no name, and whether the chain before the item was out of name order in the window checked at this
// filing. Each but the window is a seek on the folder's name index. False when they were not all
// read.
struct Bounds {
  QString First, Last, Below, Above;
  bool Unnamed = true;
  bool OutOfOrder = true;
};

bool ReadBounds(SharedState& state, const ChainCheckWindow& window, const QString& others,
                const QString& item, const QString& name, Bounds& bounds) {
  const QString from = u" FROM [OWNER].FOLDER_ITEM FI WHERE " % others;
  const QString literal = FixSQLText(name);
  QString statement;
  statement +=
      u"SELECT 1, MIN(FI.DISPLAYNAME), 0" % from % u" UNION ALL SELECT 2, MAX(FI.DISPLAYNAME), 0" % from;
  statement +=
      u" UNION ALL SELECT 3, MAX(FI.DISPLAYNAME), 0" % from % u" AND FI.DISPLAYNAME <= '" % literal % u'\'';
  statement +=
      u" UNION ALL SELECT 4, MIN(FI.DISPLAYNAME), 0" % from % u" AND FI.DISPLAYNAME > '" % literal % u'\'';
  statement += u" UNION ALL SELECT 5, MIN('-'), 0" % from % u" AND FI.DISPLAYNAME IS NULL";
  window.AppendRows(statement, others, item, 6, 7);
  RunSQL(state, std::move(statement));
  const int rows = SqlFailed(state) || !state.Session.SQLObject ? 0 : state.Session.SQLObject->RowCount();
  int seen = 0;
  QString windowLast;
  int windowRows = -1;
  for (int i = 0; i < rows; ++i) {
    QString* const fields[] = {&bounds.First, &bounds.Last, &bounds.Below, &bounds.Above};
    const int tag = ValAsInt(SqlValue(state, 1));
    if (tag >= 1 && tag <= 4) *fields[tag - 1] = SqlValue(state, 2);
    if (tag == 5) bounds.Unnamed = !SqlValue(state, 2).isEmpty();
    if (tag == 6) bounds.OutOfOrder = !SqlValue(state, 2).isEmpty();
    if (tag == 7) {
      windowLast = SqlValue(state, 2);
      windowRows = ValAsInt(SqlValue(state, 3));
    }
    ++seen;
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  if (seen != 7 || windowRows < 0) return false;
  window.MoveOn(windowLast, windowRows);
  return true;
}

// An item that is the only row of the folder's chain in its library has its place already. An item
// of another library is left to the whole-chain sort, which keeps its mirror rows.
bool Alone(const Bounds& bounds, const ChainItem& item, const QString& folderLibrary) {
  return bounds.First.isEmpty() && bounds.Last.isEmpty() &&
         (item.ItemLibrary.isEmpty() || SameLibrary(item.ItemLibrary, folderLibrary));
}

// The rows around the item's place, read in one statement.
struct Neighbourhood {
  Links FirstRun;   // the rows that carry the least name
  Links LastRun;    // the rows that carry the greatest name
  Links BelowRun;   // the rows that carry the greatest name not above the item's
  Links AboveRun;   // the rows that carry the least name above the item's
  Links Previous;   // the rows that lead to the item: the chain's end before the item came
  Links IntoFirst;  // the rows that lead to a row of the first run
};

// `others`: the folder's rows but the item, whose id `item` gives.
bool ReadNeighbourhood(SharedState& state, const QString& folderLibrary, int parent, const QString& item,
                       const QString& others, const Bounds& bounds, Neighbourhood& around) {
  const QString next = NextColumn(state);
  // One select a part, each written at the end of the statement.
  QString statement;
  const auto select = [&](int tag) -> QString& {
    if (!statement.isEmpty()) statement += u" UNION ALL ";
    return statement += u"SELECT " % QString::number(tag) % u", FI.SYSTEM_ID, FI." % next %
                        u", FI.ISFIRST FROM [OWNER].FOLDER_ITEM FI WHERE " % others;
  };
  const auto named = [&](int tag, const QString& name) {
    select(tag) += u" AND FI.DISPLAYNAME = '" % FixSQLText(name) % u'\'';
  };
  named(1, bounds.First);
  named(2, bounds.Last);
  if (!bounds.Below.isEmpty()) named(3, bounds.Below);
  if (!bounds.Above.isEmpty()) named(4, bounds.Above);
  select(5) += u" AND FI." % next % u" = " % item;
  select(6) += u" AND FI." % next % u" IN (SELECT H.SYSTEM_ID FROM [OWNER].FOLDER_ITEM H WHERE " %
               Members(folderLibrary, parent, QStringLiteral("H")) % u" AND H.SYSTEM_ID <> " % item %
               u" AND H.DISPLAYNAME = '" % FixSQLText(bounds.First) % u"')";
  RunSQL(state, std::move(statement));
  const bool read = !SqlFailed(state) && state.Session.SQLObject;
  const int rows = read ? state.Session.SQLObject->RowCount() : 0;
  Links* const groups[] = {&around.FirstRun, &around.LastRun,  &around.BelowRun,
                           &around.AboveRun, &around.Previous, &around.IntoFirst};
  for (int i = 0; i < rows; ++i) {
    const int tag = ValAsInt(SqlValue(state, 1));
    if (tag >= 1 && tag <= 6)
      groups[tag - 1]->push_back(
          {Val(Trim(SqlValue(state, 2))), Val(Trim(SqlValue(state, 3))), Trim(SqlValue(state, 4))});
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return read;
}

// The one row of a run of equal names that no other row of the run leads to, or that leads out of
// the run; none when the run does not hold exactly one.
const Link* RunEnd(const Links& run, bool leading) {
  const Link* found = nullptr;
  int count = 0;
  for (const Link& row : run) {
    const bool inner =
        leading ? std::any_of(run.begin(), run.end(), [&](const Link& o) { return o.Next == row.SystemId; })
                : Holds(run, row.Next);
    if (inner) continue;
    found = &row;
    ++count;
  }
  return count == 1 ? found : nullptr;
}

// The chain's head: the row of the least name that no row leads to, marked first; the other rows of
// its run each led to once, from inside the run.
const Link* ChainHead(const Neighbourhood& around) {
  if (around.IntoFirst.size() + 1 != around.FirstRun.size()) return nullptr;
  std::vector<double> targets;
  for (const Link& row : around.IntoFirst) {
    if (!Holds(around.FirstRun, row.SystemId)) return nullptr;
    targets.push_back(row.Next);
  }
  std::sort(targets.begin(), targets.end());
  if (std::adjacent_find(targets.begin(), targets.end()) != targets.end()) return nullptr;
  const Link* head = RunEnd(around.FirstRun, true);
  return head && head->IsFirst.toUpper() == QLatin1String("Y") ? head : nullptr;
}

QString FirstFlag(const QString& isFirst) {
  return isFirst.toUpper() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
}

// The places of the rows that move for the item appended to take its place in name order; none where the
// chain read is not as an append leaves it. The rows that move take their places in one statement: a
// failure or a stop leaves the chain whole, the item at its end where the platform put it, for the
// whole-chain sort or a later run.
std::optional<QMap<QString, ItemPlace>> NewPlaces(const Bounds& bounds, const Neighbourhood& around,
                                                  const ChainItem& item, double itemId) {
  // The chain before the item came: its head carries the least name, its end the greatest.
  const Link* head = ChainHead(around);
  if (!head || around.Previous.size() != 1) return std::nullopt;
  const Link previous = around.Previous.front();
  const Link* lastOfLast = RunEnd(around.LastRun, false);
  if (!lastOfLast || lastOfLast->SystemId != previous.SystemId) return std::nullopt;

  QMap<QString, ItemPlace> places;
  const auto place = [&](double row, double next, const QString& first) {
    places.insert(FormatWhole(row), {FormatWhole(next), first});
  };
  if (bounds.Below.isEmpty()) {
    // First: the item leads the chain.
    if (head->SystemId == previous.SystemId) {
      place(previous.SystemId, 0, QStringLiteral("N"));
    } else {
      place(previous.SystemId, 0, FirstFlag(previous.IsFirst));
      place(head->SystemId, head->Next, QStringLiteral("N"));
    }
    place(itemId, head->SystemId, QStringLiteral("Y"));
  } else {
    const Link* predecessor = RunEnd(around.BelowRun, false);
    if (!predecessor) return std::nullopt;
    if (predecessor->SystemId == previous.SystemId) {
      // Last: the item stays where the platform put it.
      if (item.IsFirst.toUpper() != QLatin1String("N")) place(itemId, 0, QStringLiteral("N"));
    } else {
      // In the middle: between its predecessor and the row that follows it in name order.
      if (!Holds(around.AboveRun, predecessor->Next)) return std::nullopt;
      place(previous.SystemId, 0, FirstFlag(previous.IsFirst));
      place(predecessor->SystemId, itemId, FirstFlag(predecessor->IsFirst));
      place(itemId, predecessor->Next, QStringLiteral("N"));
    }
  }
  return places;
}

}  // namespace

ChainEnd ReadChainEnd(SharedState& state, int parent, const QString& folderLibrary) {
  const QString members = Members(folderLibrary, parent);
  const QString next = NextColumn(state);
  QString statement;
  AppendTailRows(statement, state,
                 QString(u"SELECT 1, FI.DISPLAYNAME FROM [OWNER].FOLDER_ITEM FI WHERE " % members));
  // The rows that end the chain, sought as two selects, each a seek on the NEXT index: read with one
  // condition that holds OR, they are looked for over the whole folder.
  QString ends;
  AppendTailRows(ends, state, QString(u"SELECT FI.SYSTEM_ID FROM [OWNER].FOLDER_ITEM FI WHERE " % members));
  statement +=
      u" UNION ALL SELECT 2, MIN(FI.DISPLAYNAME) FROM [OWNER].FOLDER_ITEM FI WHERE " % members %
      u" AND FI.DISPLAYNAME > (SELECT MAX(T.DISPLAYNAME) FROM [OWNER].FOLDER_ITEM T WHERE T.SYSTEM_ID IN (" %
      ends % u"))";
  // A name above the one before the end, on a row other than the end: the end's neighbour is out of
  // place, however the chain came so (a stopped sort or merge), which the end alone does not show.
  statement += u" UNION ALL SELECT 3, MIN(FI.DISPLAYNAME) FROM [OWNER].FOLDER_ITEM FI WHERE " % members %
               u" AND FI." % next % u" <> 0" %
               u" AND FI.DISPLAYNAME > (SELECT MAX(P.DISPLAYNAME) FROM [OWNER].FOLDER_ITEM P WHERE " %
               Members(folderLibrary, parent, QStringLiteral("P")) % u" AND P." % next % u" IN (" % ends %
               u"))";
  // A link out of name order away from the end is not looked for here: the put-back runs for every
  // folder a document passes through, and a look for it reads a window of the chain. The next item
  // filed into the folder checks its window.
  RunSQL(state, std::move(statement));
  const bool read = !SqlFailed(state) && state.Session.SQLObject;
  const int rows = read ? state.Session.SQLObject->RowCount() : 0;
  int tails = 0;
  bool nameAbove = false;
  for (int i = 0; i < rows; ++i) {
    const int tag = ValAsInt(SqlValue(state, 1));
    if (tag == 1) ++tails;
    if (tag >= 2 && tag <= 3) nameAbove = nameAbove || !SqlValue(state, 2).isEmpty();
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  if (!read) return ChainEnd::Unread;
  return tails == 1 && !nameAbove ? ChainEnd::InOrder : ChainEnd::OutOfOrder;
}

bool PlaceAppendedItem(SharedState& state, int parent, const QString& folderLibrary, bool& changed) {
  ChainItem item;
  const QString members = Members(folderLibrary, parent);
  if (!ReadTail(state, members, item)) return false;
  const double itemId = Val(item.SystemId);
  const QString itemKey = FormatWhole(itemId);
  const QString others = members % u" AND FI.SYSTEM_ID <> " % itemKey;
  Bounds bounds;
  const ChainCheckWindow window(state, folderLibrary, parent);
  if (!ReadBounds(state, window, others, itemKey, item.DisplayName, bounds) || bounds.Unnamed) return false;
  // A chain out of order before the item came is put in order as a whole.
  if (bounds.OutOfOrder) return false;
  if (Alone(bounds, item, folderLibrary)) return true;
  if (bounds.First.isEmpty() || bounds.Last.isEmpty()) return false;
  Neighbourhood around;
  if (!ReadNeighbourhood(state, folderLibrary, parent, itemKey, others, bounds, around)) return false;

  const std::optional<QMap<QString, ItemPlace>> places = NewPlaces(bounds, around, item, itemId);
  if (!places) return false;
  if (!places->isEmpty()) {
    if (!WriteChainPlaces(state, parent, folderLibrary, *places)) return false;
    changed = true;
  }
  if (!item.ItemLibrary.isEmpty() && !SameLibrary(item.ItemLibrary, folderLibrary) &&
      WriteMirrorRows(state, parent, folderLibrary, {item}))
    changed = true;
  return true;
}

}  // namespace amb
