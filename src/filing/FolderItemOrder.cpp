#include "filing/FolderItemOrder.h"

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
                         .arg(sort.Parent)
                         .arg(sort.Library));
}

// The row count n is the statement's, before any row is loaded: the size limit is tested on it.
enum class SizeVerdict { TooFew, TooMany, Sort };
SizeVerdict CheckSize(SharedState& state, const FolderSort& sort, int rows) {
  if (rows <= 1) return SizeVerdict::TooFew;
  if (sort.SortItemCount > 1 && rows > sort.SortItemCount) {
    LogWithDash(state,
                QStringLiteral("Note: Folder will NOT be sorted - %1 items in folder and maximum set to %2")
                    .arg(rows)
                    .arg(sort.SortItemCount));
    return SizeVerdict::TooMany;
  }
  LogWithDash(state, QStringLiteral("%1 item(s) in folder #%2 may need sorting").arg(rows).arg(sort.Parent));
  return SizeVerdict::Sort;
}

// Every row of the folder, in name order, read before the first write. Rows of a folder of the same
// number in another library are left out.
std::vector<ChainItem> LoadChain(SharedState& state, FolderSort& sort) {
  std::vector<ChainItem> items;
  const std::optional<int> read = RunForRowCount(
      state, QStringLiteral("SELECT %1 FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL, "
                            "[OWNER].REMOTE_LIBRARIES RL WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID "
                            "AND FI.LIBRARY = RL.SYSTEM_ID AND FI.PARENT = %2 ORDER BY FI.DISPLAYNAME")
                 .arg(ChainItemColumns(state))
                 .arg(sort.Parent));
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

void SortChain(SharedState& state, FolderSort& sort, const std::vector<ChainItem>& items) {
  ShowStatus(state, QStringLiteral("Sorting %1 item(s) in folder #%2 in library %3 - pass #1")
                        .arg(sort.Count)
                        .arg(sort.Parent)
                        .arg(ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  const int count = static_cast<int>(items.size());
  for (int i = 1; i <= count; ++i) {
    const ChainItem& item = items[static_cast<size_t>(i - 1)];
    const double next = i == count ? 0 : Val(items[static_cast<size_t>(i)].SystemId);
    const QString first = i == 1 ? QStringLiteral("Y") : QStringLiteral("N");
    if (Val(item.Next) == next && item.IsFirst.toUpper() == first) continue;
    sort.Changed = true;
    if (i % 10 == 0 && state.Ui) {
      state.Ui->SetStatusText(
          QStringLiteral("Sorting folder #%1 - pass #1 (item #%2 of %3)").arg(sort.Parent).arg(i).arg(count));
      MonitorHeartbeat(state);
    }
    if (!WriteChainLink(state, item.SystemId, next, first)) sort.Failed = true;
  }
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
      state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL, "
                            "[OWNER].REMOTE_LIBRARIES RL WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID "
                            "AND FI.LIBRARY = RL.SYSTEM_ID AND FI.PARENT = %1")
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
    LogWithDash(state, QStringLiteral("Finished sorting %1 item(s) for folder #%2 in library %3")
                           .arg(sort.Count)
                           .arg(sort.Parent)
                           .arg(sort.Library));
  else if (!sort.ReadFailed)
    LogWithDash(
        state,
        QStringLiteral("Folder #%1 in library %2 did not need sorting").arg(sort.Parent).arg(sort.Library));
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
    if (lock->Take() == FolderLockOutcome::Busy) {
      LogWithDash(state, lock->StillHeldWarning(QStringLiteral("the folder is not sorted now")));
      return false;
    }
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
                           .arg(sort.Parent)
                           .arg(sort.Library));
  return !sort.Failed && !sort.ReadFailed;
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
      LogWithDash(state, QStringLiteral("Preparing to sort folder #%1 in library %2")
                             .arg(Parent)
                             .arg(ConnectedLibraryName(state)));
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
  ChainEnd end = ChainEnd::Unread;
  {
    NotedContext noted(state);
    if (ConnectLibrary(state, Folder_Library)) end = ReadChainEnd(state, Parent, Folder_Library);
    noted.Restore();
  }
  if (end != ChainEnd::OutOfOrder) return true;
  LogWithDash(state,
              QStringLiteral("Folder #%1 in library %2 is out of name order - its items are put in order")
                  .arg(Parent)
                  .arg(Folder_Library));
  return SortThisFolder(state, Parent, Folder_Library, SortItemCount, SortScope::AppendedItem);
}

}  // namespace amb
