#pragma once
// The run over the queue: the "&Go!" button, also pressed by start-up with "/G". Each pass walks the
// ticked library nodes of the libraries tree; for each library it connects it, tidies its queue,
// locks one batch of rows to this workstation, hands each row to the pipeline or the folder-item
// handler, disposes of it and shows the counters; between passes it honours the pause window and,
// with "Loop Continuously", the loop delay; a cancel stops it after the row in hand.
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "common/Dialogs.h"
#include "engine/runloop/RunCaches.h"
#include "engine/runloop/RunOutcomes.h"
#include "engine/runloop/RunWaits.h"

namespace amb {

struct SharedState;
class RunLoopServices;

// The exit code of an unattended run that ended with work it could not do: a library it could not
// reach, a document in error, a failed statement, or the run's own error end.
constexpr int kRunIncompleteExitCode = 3;
struct BatchOptions;
struct QueueItem;
class StationCommandClaim;

// The exit code of an unattended run refused because another copy on this machine works under the
// same workstation name.
constexpr int kStationHeldElsewhereExitCode = 2;

// What the run needs of the window and the host beyond the UI port.
struct RunLoopHooks {
  // The libraries tree's expand handler for node `node` of "TVRules": loads the library's rules as
  // its children; it may clear the node's mark when the library cannot be used.
  std::function<void(int node)> ExpandLibraryNode;
  // The main window's unload with Cancel 0, which ends the program: "/X" runs it when the run ends.
  std::function<void()> UnloadMainWindow;
  // Locks this workstation's screen ("Lock computer on Go!").
  std::function<void()> LockWorkStation;
  // One wait step of the pause window and the loop delay; empty: the wait runs the event loop.
  SleepStep Sleep;
  // Where "EXCLUDELIST.TXT" is read from; empty: the current directory.
  QString ExcludeListFolder;
  // The name of the stop signal the system sent ("SIGTERM"), empty while none came.
  std::function<QString()> StopRequest;
  // What the connected library lacks of what this version of the program adds to a library, as the
  // run says it; empty when it lacks nothing (or that could not be told).
  std::function<QString()> LibraryLacks;
  // What the run says of the connected library when another made its queue or settings table under
  // the program's name, which sets the library aside; empty when both are the program's.
  std::function<QString()> ForeignWorkTable;
};

class RunLoop {
 public:
  RunLoop(SharedState& state, RunLoopServices& services, RunLoopHooks hooks = {});

  // The run, from the click to its end; returns when the run is over.
  void Button_Go_Click();

 private:
  enum class Next { Continue, EndRun, CommonEnd };

  QString ClaimedStation() const;
  void RefuseRun(const StationCommandClaim& claim);
  Next StartRun();
  Next ReadExcludeList();
  Next RunPass();
  bool WorkNode(int node);
  void WorkLibrary(int node, const QString& nodeText, int rememberedVerbose);
  bool ConnectForWork(const QString& nodeText);
  bool ReadyForWork(int node, const QString& library);
  bool HouseKeep(const QString& library, bool clientLibrary, bool folderItemsTicked, int rememberedVerbose);
  int LockQueuedRows(const QString& library, const BatchOptions& batch);
  void WorkBatch(const QString& library, const std::vector<QueueItem>& rows);
  void WorkRow(int k, const QueueItem& item, const QString& library);
  void NoteItemEnd(const QueueItem& item, const QString& library, bool finished, int errorsBefore,
                   int failedBefore);
  bool HandOnSafely(const QueueItem& item, const QString& library);
  bool HandOn(const QueueItem& item, const QString& library);
  void EndOfNode(int rememberedVerbose);
  void NoteSkippedLibrary(const QString& library, const QString& why, bool markCleared = true);
  void GiveBackClearedMarks();
  void NoteUntickedLibraries();
  int CountQueued(const QStringList& libraries);
  bool QueueKnownAsTheProgramsOwn();
  QStringList TickedLibraries() const;
  void ReportSkippedLibraries();
  bool ForeignWorkTableSaid(int node, const QString& library);
  void SayWhatLibraryLacks(const QString& library);
  void ReportLibraryFault(const QString& nodeText);
  QString StopReport();
  void EndRun();
  void CommonEnd(bool withSeparator);
  void ErrorEnd(const QString& description);
  void ReportIncompleteRun();
  void ReportWorkDone();
  void RegisterWithMonitor(const QString& library);
  void UnregisterFromMonitor();
  void BuildQueueCleanupList();
  bool FirstRunCleanupDue(const QString& library, int* row) const;
  bool Unattended() const;
  // Whether the system asked the program to stop (it ends when the run ends).
  bool StopAsked() const;
  void ShowBox(const QString& text, BoxIcon icon);
  void Sleep(int milliseconds);

  SharedState& state_;
  RunLoopServices& services_;
  RunLoopHooks hooks_;

  // For the program run: a row per library (column 1 its name upper case, column 2 its name once
  // the first-run clean-up has run for it).
  std::vector<std::array<QString, 3>> QueueCleanupList;
  bool QueueCleanupListBuilt = false;

  // For one run.
  QString savedStatus_;
  QString startLibrary_;
  SearchFlags searchFlags_;
  double totalSeconds_ = 0;
  bool stationNameChecked_ = false;
  // The libraries looked at for what this version adds, once each for the program's life.
  QStringList lacksLooked_;
  QHash<QString, QString> foreignWorkTables_;  // upper-cased library -> what was said of it, asked once
  QStringList unreachedLibraries_;
  int failedStatementsAtStart_ = 0;
  bool endedInError_ = false;
  // The exclude list's path, why it cannot be read and what to do; the run filed nothing.
  QString excludeListFault_;
  // The libraries an unattended run set aside, each with why, and those whose mark it cleared.
  std::vector<std::pair<QString, QString>> skippedLibraries_;
  // The libraries a fault set aside in this run, each with its reason.
  std::vector<std::pair<QString, QString>> faultedLibraries_;
  int passes_ = 0;
  QStringList clearedMarks_;
  // What became of each item the run worked, its last attempt counting.
  RunOutcomes outcomes_;
};

}  // namespace amb
