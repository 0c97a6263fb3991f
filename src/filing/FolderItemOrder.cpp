#include "filing/FolderItemOrder.h"

#include <QHash>
#include <QMap>
#include <QStringBuilder>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/SqlRewrites.h"
#include "common/sql/SqlRunner.h"
#include "filing/FilingSteps.h"
#include "filing/FolderChain.h"
#include "security/ClientViews.h"

namespace amb {

namespace {

// What the sort of one folder found and did.
struct FolderSort {
  int Parent = 0;
  QString Library;
  int SortItemCount = 0;
  int Count = 0;
  bool Changed = false;
  bool Failed = false;      // a link was not written: the chain may be left broken
  bool ReadFailed = false;  // the chain or its size could not be read: it was left as it was
};

void NoteUnreadChain(SharedState& state, FolderSort& sort) {
  sort.ReadFailed = true;
  LogWithDash(state, QStringLiteral("Error: Unable to read the items of folder #%1 in library %2")
                         .arg(QString::number(sort.Parent), sort.Library));
}

void NoteOverLimit(SharedState& state, int rows, int sortItemCount) {
  LogWithDash(state,
              QStringLiteral("Note: Folder will NOT be sorted - %1 items in folder and maximum set to %2")
                  .arg(QString::number(rows), QString::number(sortItemCount)));
}

// The row count n is the statement's, before any row is loaded: the size limit is tested on it.
enum class SizeVerdict { TooFew, TooMany, Sort };
SizeVerdict CheckSize(SharedState& state, const FolderSort& sort, int rows) {
  if (rows <= 1) return SizeVerdict::TooFew;
  if (sort.SortItemCount > 1 && rows > sort.SortItemCount) {
    NoteOverLimit(state, rows, sort.SortItemCount);
    return SizeVerdict::TooMany;
  }
  LogWithDash(state, QStringLiteral("%1 item(s) in folder #%2 may need sorting")
                         .arg(QString::number(rows), QString::number(sort.Parent)));
  return SizeVerdict::Sort;
}

// Every row of the folder, in name order, read before the first write. Rows of a folder of the same
// number in another library are left out.
std::vector<ChainItem> LoadChain(SharedState& state, FolderSort& sort) {
  std::vector<ChainItem> items;
  const std::optional<int> read = RunForRowCount(
      state, QStringLiteral(
                 "SELECT %1 "
                 "FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL, [OWNER].REMOTE_LIBRARIES RL "
                 "WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID AND FI.LIBRARY = RL.SYSTEM_ID AND FI.PARENT = %2 "
                 "ORDER BY FI.DISPLAYNAME")
                 .arg(ChainItemColumns(state), QString::number(sort.Parent)));
  if (!read) {
    // An unread chain is not one that needs no sorting: the folder waits for a later sort.
    ReleaseSqlResults(state);
    NoteUnreadChain(state, sort);
    return items;
  }
  const int rows = *read;
  if (CheckSize(state, sort, rows) != SizeVerdict::Sort) {
    ReleaseSqlResults(state);
    return items;
  }
  items.reserve(static_cast<size_t>(rows));
  for (int taken = 0; taken < rows;) {
    ChainItem item = ReadChainItem(state);
    if (!item.SystemId.isEmpty() && SameLibrary(item.ParentLibrary, sort.Library)) {
      items.push_back(std::move(item));
      ++taken;
    }
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return items;
}

// The folder's chain as read and as the sort's moves change it.
struct ChainModel {
  QStringList Order;                 // the rows from the first on
  QHash<QString, ItemPlace> Places;  // by SYSTEM_ID
};

QString RowId(const ChainItem& item) {
  return FormatWhole(Val(item.SystemId));
}

// The rows walked from the one first row; false when they do not form one whole chain.
bool WalkWholeChain(const std::vector<ChainItem>& items, ChainModel& chain) {
  QStringList firsts;
  for (const ChainItem& item : items) {
    chain.Places.insert(RowId(item), {FormatWhole(Val(item.Next)), item.IsFirst});
    if (item.IsFirst.toUpper() == QLatin1String("Y")) firsts << RowId(item);
  }
  if (firsts.size() != 1 || chain.Places.size() != static_cast<qsizetype>(items.size())) return false;
  for (QString at = firsts.front(); at != QLatin1String("0"); at = chain.Places.value(at).Next) {
    if (!chain.Places.contains(at) || chain.Order.contains(at)) return false;
    chain.Order << at;
  }
  return chain.Order.size() == chain.Places.size();
}

// Row `row`, at `from` in the chain, moves to `to` (below `from`): its predecessor takes its NEXT,
// and it goes in before the row at `to`, as the new first row when `to` is 0.
bool MoveRow(SharedState& state, const FolderSort& sort, ChainModel& chain, qsizetype from, qsizetype to) {
  const QString row = chain.Order[from];
  const QString& before = chain.Order[to];
  QMap<QString, ItemPlace> places;
  const auto place = [&](const QString& id) -> ItemPlace& {
    if (!places.contains(id)) places.insert(id, chain.Places.value(id));
    return places[id];
  };
  place(chain.Order[from - 1]).Next = chain.Places.value(row).Next;
  place(row) = {before, to == 0 ? QStringLiteral("Y") : QStringLiteral("N")};
  if (to == 0)
    place(before).First = QStringLiteral("N");
  else
    place(chain.Order[to - 1]).Next = row;
  if (!WriteChainPlaces(state, sort.Parent, sort.Library, places)) return false;
  for (auto it = places.begin(); it != places.end(); ++it) chain.Places.insert(it.key(), *it);
  chain.Order.move(from, to);
  return true;
}

// A whole chain is put in name order by moving one row at a time to its place; false at the first
// move that failed.
bool MoveIntoOrder(SharedState& state, FolderSort& sort, const std::vector<ChainItem>& items,
                   ChainModel& chain) {
  const qsizetype count = static_cast<qsizetype>(items.size());
  for (qsizetype i = 0; i < count; ++i) {
    const qsizetype from = chain.Order.indexOf(RowId(items[static_cast<size_t>(i)]));
    if (from == i) continue;
    sort.Changed = true;
    if ((i + 1) % 10 == 0 && state.Ui) {
      state.Ui->SetStatusText(
          QStringLiteral("Sorting folder #%1 - pass #1 (item #%2 of %3)")
              .arg(QString::number(sort.Parent), QString::number(i + 1), QString::number(count)));
      MonitorHeartbeat(state);
    }
    if (!MoveRow(state, sort, chain, from, i)) return false;
  }
  return true;
}

// Each row is written with its place in name order where its NEXT or first flag differ: for a chain
// that is broken, which no move keeps whole, and for the first flags a whole chain's moves left as
// they were stored.
void WriteNameOrder(SharedState& state, FolderSort& sort, const std::vector<ChainItem>& items,
                    const ChainModel* chain) {
  const int count = static_cast<int>(items.size());
  for (int i = 1; i <= count; ++i) {
    const ChainItem& item = items[static_cast<size_t>(i - 1)];
    const ItemPlace stored = chain ? chain->Places.value(RowId(item)) : ItemPlace{item.Next, item.IsFirst};
    const double next = i == count ? 0 : Val(items[static_cast<size_t>(i)].SystemId);
    const QString first = i == 1 ? QStringLiteral("Y") : QStringLiteral("N");
    if (Val(stored.Next) == next && stored.First.toUpper() == first) continue;
    sort.Changed = true;
    if (i % 10 == 0 && state.Ui) {
      state.Ui->SetStatusText(
          QStringLiteral("Sorting folder #%1 - pass #1 (item #%2 of %3)")
              .arg(QString::number(sort.Parent), QString::number(i), QString::number(count)));
      MonitorHeartbeat(state);
    }
    if (!WriteChainLink(state, item.SystemId, next, first)) sort.Failed = true;
  }
}

void SortChain(SharedState& state, FolderSort& sort, const std::vector<ChainItem>& items) {
  ShowStatus(state, QStringLiteral("Sorting %1 item(s) in folder #%2 in library %3 - pass #1")
                        .arg(QString::number(sort.Count), QString::number(sort.Parent),
                             ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  ChainModel chain;
  if (!WalkWholeChain(items, chain)) return WriteNameOrder(state, sort, items, nullptr);
  if (!MoveIntoOrder(state, sort, items, chain)) {
    sort.Failed = true;
    return;
  }
  WriteNameOrder(state, sort, items, &chain);
}

void SortWholeChain(SharedState& state, FolderSort& sort) {
  const std::vector<ChainItem> items = LoadChain(state, sort);
  sort.Count = static_cast<int>(items.size());
  if (sort.Count == 0) return;
  if (sort.Count == 1) {
    const QString itemLibrary = items.front().ItemLibrary;
    if (itemLibrary.isEmpty() || SameLibrary(itemLibrary, sort.Library)) return;
  } else {
    SortChain(state, sort, items);
  }
  if (WriteMirrorRows(state, sort.Parent, sort.Library, items)) sort.Changed = true;
}

// The row count for the size limit, without reading the rows; nothing when it could not be read.
std::optional<int> CountRows(SharedState& state, int parent) {
  const std::optional<int> read = RunForRowCount(
      state, QStringLiteral(
                 "SELECT COUNT(*) "
                 "FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL, [OWNER].REMOTE_LIBRARIES RL "
                 "WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID AND FI.LIBRARY = RL.SYSTEM_ID AND FI.PARENT = %1")
                 .arg(parent));
  const int count = ClampToInt(SqlNumber(state));
  ReleaseSqlResults(state);
  if (!read) return std::nullopt;
  return count;
}

// Without a size limit the count only shows in lines that the log leaves out unless it is verbose;
// a folder of fewer than two rows then fails the appended item's reads and is sorted as a whole,
// which writes nothing for it, so the count (a pass over every row) is not needed.
bool CountNeeded(const SharedState& state, const FolderSort& sort) {
  return sort.SortItemCount > 1 || VerboseLogging(state);
}

void SortAfterAppend(SharedState& state, FolderSort& sort) {
  if (CountNeeded(state, sort)) {
    const std::optional<int> rows = CountRows(state, sort.Parent);
    if (!rows) return NoteUnreadChain(state, sort);
    if (CheckSize(state, sort, *rows) != SizeVerdict::Sort) return;
    sort.Count = *rows;
  }
  if (PlaceAppendedItem(state, sort.Parent, sort.Library, sort.Changed)) return;
  LogWithDash(state, QStringLiteral("Folder #%1 will be sorted as a whole").arg(sort.Parent));
  SortWholeChain(state, sort);
}

void WrapUp(SharedState& state, const FolderSort& sort, const QElapsedTimer& start) {
  if (sort.Changed)
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("Finished sorting %1 item(s) for folder #%2 in library %3")
          .arg(QString::number(sort.Count), QString::number(sort.Parent), sort.Library);
    });
  else if (!sort.ReadFailed)
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("Folder #%1 in library %2 did not need sorting")
          .arg(QString::number(sort.Parent), sort.Library);
    });
  const double seconds = SecondsSince(start);
  if (seconds > 1)
    LogWithDash(state,
                QStringLiteral("Note: SortThisFolder Process took %1 second(s).").arg(FormatWhole(seconds)));
  RefreshClientViews(state);
}

// The chain is read and written while this workstation holds it, so that no other one adds, sorts
// or unlinks between a read and the write made on it. A chain held elsewhere for too long stays as
// it is, whole, and is sorted by a later pass.
bool SortHeldChain(SharedState& state, FolderSort& sort, SortScope scope, const QElapsedTimer& start) {
  std::optional<FolderChainLock> lock;
  if (scope != SortScope::AppendedItemChainHeld) {
    lock.emplace(state, sort.Parent, sort.Library);
    if (!MayWorkUnderLock(lock->Take(), [&] {
          LogWithDash(state, lock->StillHeldWarning(QStringLiteral("the folder is not sorted now")));
        }))
      return false;
  }
  if (scope == SortScope::WholeChain)
    SortWholeChain(state, sort);
  else
    SortAfterAppend(state, sort);
  if (lock) lock->Release();
  WrapUp(state, sort, start);
  if (sort.Failed)
    LogWithDash(state, QStringLiteral("Error: Unable to write the place of every item of folder #%1 in "
                                      "library %2")
                           .arg(QString::number(sort.Parent), sort.Library));
  return !sort.Failed && !sort.ReadFailed;
}

ChainEnd ReadEnd(SharedState& state, int parent, const QString& library) {
  NotedContext noted(state);
  const ChainEnd end =
      ConnectLibrary(state, library) ? ReadChainEnd(state, parent, library) : ChainEnd::Unread;
  noted.Restore();
  return end;
}

// A folder of more items than the setting sorts is left as it is, with the note that says so: the
// put-back then neither claims to order it nor finds that it did not need sorting.
bool OverSortLimit(SharedState& state, int parent, const QString& library, int sortItemCount) {
  if (sortItemCount <= 1) return false;
  NotedContext noted(state);
  std::optional<int> rows;
  if (ConnectLibrary(state, library)) rows = CountRows(state, parent);
  noted.Restore();
  if (!rows || *rows <= sortItemCount) return false;
  NoteOverLimit(state, *rows, sortItemCount);
  return true;
}

}  // namespace

bool SortThisFolder(SharedState& state, int Parent, const QString& Folder_Library, int SortItemCount,
                    SortScope scope) {
  if (SortItemCount == 1) return true;
  if (!LibraryCommandMayStart(state, QStringLiteral("SortThisFolder"))) return false;
  if (Folder_Library.isEmpty() || Parent == 0) return false;

  NotedContext noted(state);
  const QElapsedTimer start = StartTiming();
  FolderSort sort{Parent, Folder_Library, SortItemCount};
  bool result = false;
  try {
    if (!ConnectLibrary(state, Folder_Library)) {
      LogWithDash(state, QStringLiteral("Error: Unable to connect to library %1").arg(Folder_Library));
    } else {
      LogNoteWithDash(state, [&]() -> QString {
        return u"Preparing to sort folder #" % QString::number(Parent) % u" in library " %
               ConnectedLibraryName(state);
      });
      result = SortHeldChain(state, sort, scope, start);
    }
  } catch (const std::exception& failure) {
    LogError(state, 0, QStringLiteral("SortThisFolder"), QString::fromLocal8Bit(failure.what()));
    result = false;
  }
  WriteLog(state, DashLine());
  noted.Restore();
  return result;
}

bool PutBackFolderOrder(SharedState& state, int Parent, const QString& Folder_Library, int SortItemCount) {
  if (SortItemCount == 1 || Parent == 0 || Folder_Library.isEmpty()) return true;
  if (ReadEnd(state, Parent, Folder_Library) != ChainEnd::OutOfOrder) return true;
  // The chain is read again, counted and sorted while this workstation holds it: an item another one
  // appends meanwhile is either counted before the verdict or waits until the sort is done.
  std::optional<FolderChainLock> lock;
  {
    NotedContext noted(state);
    if (ConnectLibrary(state, Folder_Library)) {
      lock.emplace(state, Parent, Folder_Library);
      if (!MayWorkUnderLock(lock->Take(), [&] {
            LogWithDash(state, lock->StillHeldWarning(QStringLiteral("the folder is not sorted now")));
          }))
        lock.reset();
    }
    noted.Restore();
  }
  if (!lock) return false;
  bool sorted = true;
  if (ReadEnd(state, Parent, Folder_Library) == ChainEnd::OutOfOrder &&
      !OverSortLimit(state, Parent, Folder_Library, SortItemCount)) {
    LogWithDash(state,
                QStringLiteral("Folder #%1 in library %2 is out of name order - its items are put in order")
                    .arg(QString::number(Parent), Folder_Library));
    sorted = SortThisFolder(state, Parent, Folder_Library, SortItemCount, SortScope::AppendedItemChainHeld);
  }
  NotedContext noted(state);
  lock->Release();
  noted.Restore();
  return sorted;
}

}  // namespace amb
