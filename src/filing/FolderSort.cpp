/*
 * SortFolders checks the session guard, notes the status context and the two counter captions, and
 * hands the work to SortInLibrary. SortInLibrary connects the folder library and takes either the
 * one folder given or, for Parent 0, every folder with items from FoldersWithItems. SortList then
 * passes each folder to SortThisFolder and tests the cancel flag after each one. Only a
 * whole-library run sets and clears the long-task flags and fills the read counter. An exception
 * is caught in SortFolders, so the noted context and captions are restored on every path that
 * passes the session guard.
 */
#include "filing/FolderSort.h"

#include <QStringBuilder>
#include <vector>

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "filing/FilingSteps.h"
#include "security/ClientViews.h"

namespace amb {

namespace {

// Label keys shared by NotedCounters, BeginLongTask and SortList: the total is set once per run,
// and the read count is updated after each folder.
const QString kLabelTotal = QStringLiteral("LabelTotal");
const QString kLabelRead = QStringLiteral("LabelRead");

// The counters' captions, put back at the end like the rest of the noted context.
struct NotedCounters {
  // The captions are read when the object is made; with no UI nothing is noted and Restore does
  // nothing.
  explicit NotedCounters(SharedState& state)
      : ui(state.Ui),
        total(ui ? ui->Text(kLabelTotal) : QString()),
        read(ui ? ui->Text(kLabelRead) : QString()) {}
  void Restore() {
    if (!ui) return;
    ui->SetText(kLabelTotal, total);
    ui->SetText(kLabelRead, read);
  }
  UiPort* ui;
  QString total;
  QString read;
};

// Every folder of the connected library with items in it, highest number first.
std::vector<int> FoldersWithItems(SharedState& state) {
  std::vector<int> folders;
  // A query that does not run must not leave the result before it to be read as the folders.
  ReleaseSqlResults(state);
  RunSQL(state,
         QStringLiteral(
             "SELECT DOCNUMBER FROM [OWNER].PROFILE "
             "WHERE APPLICATION = (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER') "
             "AND DOCNUMBER IN (SELECT DISTINCT PARENT FROM [OWNER].FOLDER_ITEM WHERE PARENT_LIBRARY IN %1) "
             "ORDER BY DOCNUMBER DESC")
             .arg(RemoteLibraryIdSql(ConnectedLibraryName(state))));
  // The row count sizes the vector and the progress text, but the loop also stops when SqlNextRow
  // reports no further row.
  const int rows = SqlRowCount(state);
  folders.reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    const QString number = Trim(SqlValue(state, 1));
    // A blank value is skipped so that Val does not turn it into a folder 0, which SortInLibrary
    // would otherwise read as "whole library".
    if (!number.isEmpty()) {
      folders.push_back(ClampToInt(Val(number)));
      // Progress is shown once per 500 folders kept, e.g. "Fetching folder 1000 of 1234", so the
      // status line is not redrawn for every row.
      if (folders.size() % 500 == 0 && state.Ui)
        state.Ui->SetStatusText(QStringLiteral("Fetching folder %1 of %2")
                                    .arg(QString::number(folders.size()), QString::number(rows)));
    }
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return folders;
}

void BeginLongTask(SharedState& state, int total) {
  if (state.Ui) {
    state.Ui->SetText(kLabelTotal, QString::number(total));
    state.Ui->ShowWorkingColour();
  }
  // A cancel asked before the run is cleared here, so it cannot stop the first folder.
  state.Run.RunFlag = true;
  ClearCancelFlag(state);
}

// Both flags are cleared at the end, so a cancel that comes after the last folder cannot carry
// over to the next command.
void EndLongTask(SharedState& state) {
  if (state.Ui) state.Ui->ShowRestingColour();
  state.Run.RunFlag = false;
  ClearCancelFlag(state);
}

// The folders handed to the folder sort; fewer than the list after a cancel. `unsorted` counts
// those whose sort failed or found the chain held elsewhere.
int SortList(SharedState& state, const std::vector<int>& folders, bool wholeLibrary, const QString& library,
             int sortItemCount, SortScope scope, int& unsorted) {
  const int n = static_cast<int>(folders.size());
  int handed = 0;
  // The index counts from 1 for the status text and reads folders[i - 1]; e.g. for 3 folders the
  // status shows "#1 of 3" through "#3 of 3".
  for (int i = 1; i <= n; ++i) {
    ShowStatus(state, u"Sorting folder item #" % QString::number(i) % u" of " % QString::number(n) %
                          u" total item(s) in library " % ConnectedLibraryName(state));
    WriteLog(state, DashLine());
    if (!SortThisFolder(state, folders[static_cast<size_t>(i - 1)], library, sortItemCount, scope))
      ++unsorted;
    // Failed sorts count as handed too, and so does the folder during which a cancel came, because
    // the flag is tested only after it.
    ++handed;
    if (wholeLibrary && state.Ui) state.Ui->SetText(kLabelRead, QString::number(i));
    if (state.Run.CancelFlag) break;
  }
  return handed;
}

bool SortInLibrary(SharedState& state, int parent, const QString& library, int sortItemCount, SortScope scope,
                   int& unsorted) {
  // A failed connection returns false before any folder is listed, so unsorted stays 0.
  if (!ConnectLibrary(state, library)) {
    WriteLog(state, QStringLiteral("Error: Unable to connect to library %1 for user %2")
                        .arg(library, ConnectedUserId(state)));
    return false;
  }
  std::vector<int> folders{parent};
  if (parent == 0) {
    folders = FoldersWithItems(state);
    // A library with no folders holding items counts as success, not as a failure.
    if (folders.empty()) {
      WriteLog(state, QStringLiteral("Nothing to sort"));
      return true;
    }
  }
  const int n = static_cast<int>(folders.size());
  ShowStatus(state,
             u"Sorting " % QString::number(n) % u" folder item(s) in library " % ConnectedLibraryName(state));
  WriteLog(state, DashLine());
  const QElapsedTimer start = StartTiming();
  if (parent == 0) BeginLongTask(state, n);
  const int handed = SortList(state, folders, parent == 0, library, sortItemCount, scope, unsorted);
  const double seconds = SecondsSince(start);
  // Runs of one second or less leave no timing note.
  if (seconds > 1) {
    WriteLog(state, QStringLiteral("Note: SortFolder Process took %1 second(s).").arg(FormatWhole(seconds)));
    WriteLog(state, DashLine());
  }
  ShowStatus(state, u"Finished sorting " % QString::number(handed) % u" folder(s) in library " %
                        ConnectedLibraryName(state));
  // The client views are refreshed after every run that reached the sort, including a cancelled
  // one.
  RefreshClientViews(state);
  return true;
}

}  // namespace

bool SortFolders(SharedState& state, int Parent, const QString& Folder_Library, int SortItemCount,
                 SortScope scope, int* unsorted) {
  int notSorted = 0;
  // A local count stands in when no pointer is given, so SortList can always add to it.
  if (!unsorted) unsorted = &notSorted;
  *unsorted = 0;
  // A SortItemCount of 1 returns true before the session guard runs, so nothing is shown, logged
  // or connected.
  if (SortItemCount == 1) return true;
  if (!LibraryCommandMayStart(state, QStringLiteral("SortFolders"))) return false;
  NotedContext noted(state);
  NotedCounters counters(state);
  ShowStatus(state, Parent != 0 ? QString(u"Preparing to sort folder #" % QString::number(Parent) %
                                          u" in library " % Folder_Library)
                                : QString(u"Preparing to sort folder(s) in library " % Folder_Library));
  WriteLog(state, DashLine());
  bool result = false;
  try {
    result = SortInLibrary(state, Parent, Folder_Library, SortItemCount, scope, *unsorted);
  } catch (const std::exception& failure) {
    LogError(state, 0, QStringLiteral("SortFolders"), QString::fromLocal8Bit(failure.what()));
    result = false;
  }
  WriteLog(state, DashLine());
  // This runs for any Parent 0 call that passed the guard, even when the connection failed and
  // BeginLongTask never ran; it leaves RunFlag false either way.
  if (Parent == 0) EndLongTask(state);
  noted.Restore();
  counters.Restore();
  return result;
}

}  // namespace amb
