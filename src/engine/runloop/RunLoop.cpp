#include "engine/runloop/RunLoop.h"

#include <QDateTime>
#include <QStringBuilder>
#include <exception>
#include <optional>
#include <utility>

#include "common/CancelFlag.h"
#include "common/CommandSwitches.h"
#include "common/ErrorCauses.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/MonitorLink.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StandardError.h"
#include "common/StationCommandClaim.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/QueueItem.h"
#include "common/library/QueueTableNames.h"
#include "common/library/SessionGuard.h"
#include "common/sql/FolderLockTable.h"
#include "engine/runloop/QueueDisposal.h"
#include "engine/runloop/QueueProtocol.h"
#include "engine/runloop/RunLoopServices.h"
#include "platform/dm/DmDocuments.h"
#include "platform/dm/DmSession.h"
#include "security/workspaces/WorkspaceNotice.h"

namespace amb {

namespace {

// The timer caption after a row: the pipeline's own text, then " | " and the run's latest average.
// The average of an earlier row goes: each appended in turn would grow the caption, and the cost of
// every row after, with the batch, while the pipeline sets no text for rows it skips.
QString WithRowAverage(const QString& caption, const QString& average) {
  const qsizetype earlier = caption.startsWith(u"| ") ? 0 : caption.indexOf(u" | ");
  return QStringView(caption).left(earlier >= 0 ? earlier : caption.size()) % u" | " % average %
         u" seconds/doc.";
}

const QString kTree = QStringLiteral("TVRules");
const QString kVerbose = QStringLiteral("CheckLogMethod");
const QString kShowTimer = QStringLiteral("MNAmbrellisShowTimer");
const QString kLibraryObjectMissing = QStringLiteral("Error: ") + kLibraryObjectNotSet;
constexpr int kMonitorRegistration = 120;
constexpr int kMonitorRunning = 60;

// The run's guard between nodes and passes. Unlike a library command's opening it also stops on a
// library object that is set but lost.
// Documents the last pass could not file, and left queued, are named at the end: a run that ends
// without errors has not filed them (a folder held or removed by another station, a failed statement).
QString LeftQueuedNote(const SharedState& state) {
  const int left = state.Run.LeftQueuedCount;
  if (left == 0) return QString();
  return QStringLiteral(" - %1 document(s) were not filed and wait in the queue for a later run").arg(left);
}

// The batch's closing line counts, beside the errors, the statements that failed and the documents
// set back to wait, which the run's exit code counts too.
QString BatchSummary(const SharedState& state, int failedStatements, int leftQueued) {
  QString text = QStringLiteral("%1 document(s) and %2 folder(s) added with %3 error(s)")
                     .arg(QString::number(state.Run.LibraryAddedDocsCount),
                          QString::number(state.Run.LibraryAddedFoldersCount),
                          QString::number(state.Run.LibraryErrorsCount));
  if (failedStatements > 0) text += QStringLiteral(", %1 failed statement(s)").arg(failedStatements);
  if (leftQueued > 0) text += QStringLiteral(" and %1 document(s) left queued").arg(leftQueued);
  return text + u'.';
}

// The first cause of each kind of error the run met, once, after its closing line: the log may hold
// thousands of lines by then.
void NameErrorCauses(SharedState& state, bool onStandardError) {
  for (const QString& line : ErrorCauseLines(state)) {
    LogWithDash(state, line);
    if (onStandardError) WriteStandardError(line);
  }
}

bool RunMayGoOn(SharedState& state) {
  if (!CheckFusion(state, QStringLiteral("Button_Go"))) return false;
  if (IsSet(state.Session.LibraryObject)) return true;
  LogWithDash(state, kLibraryObjectMissing);
  return false;
}

}  // namespace

RunLoop::RunLoop(SharedState& state, RunLoopServices& services, RunLoopHooks hooks)
    : state_(state), services_(services), hooks_(std::move(hooks)) {}

bool RunLoop::Unattended() const {
  return HasSwitch(state_.Program.CommandLine.toUpper(), QStringLiteral("/G"));
}

void RunLoop::ShowBox(const QString& text, BoxIcon icon) {
  ShowMessage(state_, text, icon, BoxButtons::Ok, state_.Program.AppTitle);
}

void RunLoop::Sleep(int milliseconds) {
  if (hooks_.Sleep) {
    hooks_.Sleep(milliseconds);
  } else {
    // A stop ends the pause and the countdown at once; the run then ends as at Exit.
    WaitUnlessStopped(state_, milliseconds);
  }
}

void RunLoop::Button_Go_Click() {
  if (!state_.Ui || !CheckFusion(state_, QStringLiteral("Button_Go"))) return;
  if (!IsSet(state_.Session.LibraryObject)) {
    LogWithDash(state_, kLibraryObjectMissing);
    ShowBox(kLibraryObjectMissing, BoxIcon::Critical);
    return;
  }
  // Another copy on this machine (another user's) would take this station's rows as its own.
  const StationCommandClaim claim(state_, ClaimedStation(), QStringLiteral("running the queue"));
  if (!claim.Taken()) return RefuseRun(claim);
  // Commands that would change the library under the run refuse while this lasts.
  struct InProgress {
    bool& flag;
    explicit InProgress(bool& f) : flag(f) { flag = true; }
    ~InProgress() { flag = false; }
  } inProgress(state_.Run.RunInProgress);
  try {
    switch (StartRun()) {
      case Next::CommonEnd:
        CommonEnd(true);
        return;
      case Next::EndRun:
        EndRun();
        return;
      case Next::Continue:
        break;
    }
    Next next = Next::Continue;
    while (next == Next::Continue) next = RunPass();
    if (next == Next::EndRun) {
      EndRun();
    } else {
      CommonEnd(true);
    }
  } catch (const std::exception& e) {
    ErrorEnd(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ErrorEnd(QString());
  }
}

// ---- Run start -----------------------------------------------------------------------------------

// The name the run will lock rows under: the machine's, or the library user's where the machine
// has none.
QString RunLoop::ClaimedStation() const {
  if (!state_.Program.MachineName.isEmpty()) return StationName(state_);
  return QueueStationName(ConnectedUserId(state_));
}

// Unattended, the program ends: whoever scheduled the run reads the box on standard error and the
// exit code.
void RunLoop::RefuseRun(const StationCommandClaim& claim) {
  const QString text = QStringLiteral("Error: %1 - this run cannot start").arg(claim.Refusal());
  LogWithDash(state_, text);
  ShowBox(text, BoxIcon::Critical);
  if (!Unattended()) return;
  state_.Session.ExitCode = claim.HeldElsewhere() ? kStationHeldElsewhereExitCode : 1;
  if (hooks_.UnloadMainWindow) hooks_.UnloadMainWindow();
}

RunLoop::Next RunLoop::StartRun() {
  // The status text is put back at the end, however early the run ends.
  savedStatus_ = state_.Ui->StatusText();
  startLibrary_.clear();
  searchFlags_ = SearchFlags{};
  totalSeconds_ = 0;
  stationNameChecked_ = false;
  unreachedLibraries_.clear();
  skippedLibraries_.clear();
  clearedMarks_.clear();
  failedStatementsAtStart_ = state_.Run.FailedStatements;
  ForgetErrorCauses(state_);
  endedInError_ = false;
  excludeListFault_.clear();
  faultedLibraries_.clear();
  outcomes_.Clear();
  passes_ = 0;
  // A click on Go tries every library again: the user may have mended one. An unattended run is
  // the program's one run, and keeps what its start found.
  if (!Unattended()) ForgetLibraryFaults(state_);
  if (!QueueCleanupListBuilt) BuildQueueCleanupList();

  UiPort& ui = *state_.Ui;
  if (!IsSet(state_.Session.LibsObject) || !IsSet(state_.Session.LibraryObject)) {
    const QString text = QStringLiteral(
        "Error: One or more of the API objects is no longer defined - this could be a bug in the API itself");
    if (DisplayErrors(state_) && !Unattended()) ShowBox(text, BoxIcon::Critical);
    WriteLog(state_, text);
    return Next::CommonEnd;
  }
  searchFlags_ = RememberSearchFlags(state_);
  ui.SetBusyPointer(true);
  startLibrary_ = state_.Session.LibraryObject->Name();
  if (startLibrary_.isEmpty()) {
    const QString text = QStringLiteral("Error: Unable to determine current library - cannot Go.");
    if (DisplayErrors(state_) && !Unattended()) ShowBox(text, BoxIcon::Critical);
    WriteLog(state_, text);
    return Next::CommonEnd;
  }

  ui.SetControlEnabled(QStringLiteral("Button_Go"), false);
  state_.Rules.KeepLoadedRules = false;
  if (state_.Settings)
    state_.Settings->SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("IsRunning"),
                                 QStringLiteral("-1"));
  for (const char* label :
       {"LabelErrors", "LabelAddedDocs", "LabelAddedFolders", "LabelRead", "LabelTotal", "LabelNF"})
    ui.SetText(QString::fromLatin1(label), QStringLiteral("0"));
  ui.SetText(QStringLiteral("LabelDocLibrary"), QString());
  state_.Run.FilingSeconds = 0;
  state_.Run.FolderSeconds = 0;
  state_.Run.AddedDocsCount = state_.Run.AddedFoldersCount = state_.Run.ErrorsCount = state_.Run.NFRowsCount =
      0;
  state_.Run.LibraryAddedDocsCount = state_.Run.LibraryAddedFoldersCount = state_.Run.LibraryErrorsCount = 0;

  if (ui.CheckValue(QStringLiteral("CheckLockWorkstation")) == 1 &&
      (Unattended() || ui.CheckValue(QStringLiteral("CheckLoop")) == 1) && hooks_.LockWorkStation)
    hooks_.LockWorkStation();
  return ReadExcludeList();
}

// Without its list the columns it names would be copied to the new folders: nothing is filed.
RunLoop::Next RunLoop::ReadExcludeList() {
  excludeListFault_ = LoadExcludeList(state_, hooks_.ExcludeListFolder);
  if (excludeListFault_.isEmpty()) return Next::Continue;
  const QString text = QStringLiteral("Error: The exclude list %1; no document is filed until it can be read")
                           .arg(excludeListFault_);
  LogWithDash(state_, text);
  if (!Unattended()) ShowBox(text, BoxIcon::Critical);
  return Next::CommonEnd;
}

void RunLoop::BuildQueueCleanupList() {
  const int count = IsSet(state_.Session.LibsObject) ? state_.Session.LibsObject->Count() : 0;
  QueueCleanupList.assign(static_cast<size_t>(count) + 1, {});
  for (int i = 1; i <= count; ++i)
    if (const dm::DmLibraryPtr library = state_.Session.LibsObject->Item(i))
      QueueCleanupList[static_cast<size_t>(i)][1] = library->Name().toUpper();
  QueueCleanupListBuilt = true;
}

bool RunLoop::FirstRunCleanupDue(const QString& library, int* row) const {
  const QString name = library.toUpper();
  for (size_t i = 1; i < QueueCleanupList.size(); ++i) {
    if (QueueCleanupList[i][1] != name) continue;
    *row = static_cast<int>(i);
    return QueueCleanupList[i][2].isEmpty();
  }
  return false;
}

bool RunLoop::StopAsked() const {
  return state_.Session.EndAfterRun || (hooks_.StopRequest && !hooks_.StopRequest().isEmpty());
}

// ---- A pass --------------------------------------------------------------------------------------

RunLoop::Next RunLoop::RunPass() {
  UiPort& ui = *state_.Ui;
  state_.Run.LoopDelayActive = false;
  ui.SetProgressValue(0);

  int libraries = 0;
  for (int i = 1; i <= ui.TreeNodeCount(kTree); ++i) {
    if (!ui.TreeNodeIsRoot(kTree, i) || !ui.TreeNodeChecked(kTree, i)) continue;
    if (hooks_.ExpandLibraryNode) hooks_.ExpandLibraryNode(i);
    if (!ui.TreeNodeChecked(kTree, i))
      NoteSkippedLibrary(ui.TreeNodeText(kTree, i), QStringLiteral("its rules could not be loaded"));
    ++libraries;
  }
  if (libraries == 0) {
    const QString text = QStringLiteral("Warning: No libraries selected - cannot process any documents.");
    if (DisplayErrors(state_) && !Unattended()) ShowBox(text, BoxIcon::Information);
    WriteLog(state_, text);
    NoteUntickedLibraries();
    return Next::CommonEnd;
  }

  ui.ShowWorkingColour();
  state_.Run.RunFlag = true;
  // A library set aside by a fault in the last pass is tried again: its disk may have room now.
  if (passes_++ > 0) ForgetLibraryFaults(state_);
  // A stop asked for before the pass (during the start, or while the run was starting) ends it
  // before its first document.
  state_.Run.CancelFlag = StopAsked();
  state_.Run.LeftQueuedCount = 0;
  ui.ClearResults();
  ui.SetResultsUnsorted();

  HonourPauseWindow(state_, [this](int ms) { Sleep(ms); });
  if (state_.Run.CancelFlag) return Next::EndRun;

  const QDateTime passStart = state_.Now();
  const int nodes = ui.TreeNodeCount(kTree);
  for (int node = 1; node <= nodes && !state_.Run.CancelFlag; ++node)
    if (!WorkNode(node)) break;
  // Whoever watches a looping run learns what notices did not go out in this pass now, not when the
  // program ends.
  FinishWorkspaceNotices(state_);

  UnregisterFromMonitor();
  state_.Rules.KeepLoadedRules = false;
  ui.SetProgressValue(0);
  ui.SetText(QStringLiteral("LabelDocLibrary"), QString());
  // Timed by the clock's date and time, so a pass over midnight counts its real length.
  const double passSeconds = passStart.msecsTo(state_.Now()) / 1000.0;

  if (!RunMayGoOn(state_)) return Next::EndRun;
  ConnectLibrary(state_, startLibrary_);
  totalSeconds_ += passSeconds;
  if (state_.Run.CancelFlag || state_.Session.EndAfterRun) return Next::EndRun;

  if (ui.CheckValue(QStringLiteral("CheckLoop")) != 1) return Next::EndRun;
  return CountDownLoopDelay(state_, [this](int ms) { Sleep(ms); }) ? Next::Continue : Next::EndRun;
}

// One node of the tree; false leaves the library loop.
bool RunLoop::WorkNode(int node) {
  if (!RunMayGoOn(state_)) return false;
  UiPort& ui = *state_.Ui;
  const int verbose = ui.CheckValue(kVerbose);
  const QString text = ui.TreeNodeText(kTree, node);
  if (ui.TreeNodeIsRoot(kTree, node) && ui.TreeNodeChecked(kTree, node) && !text.isEmpty() &&
      !text.toUpper().contains(QLatin1String("*DELETED*"))) {
    // A library the start or an earlier node found at fault is not connected again.
    if (!FaultOfLibrary(state_, text)) WorkLibrary(node, text, verbose);
    ReportLibraryFault(text);
  }
  EndOfNode(verbose);
  return !state_.Run.CancelFlag;
}

// Connects the library for a pass; a library that cannot be connected is said and skipped for this pass.
bool RunLoop::ConnectForWork(const QString& nodeText) {
  if (!ConnectLibrary(state_, nodeText)) {
    // Skipped for this pass only: a connect can fail for a moment, and a cleared mark would be
    // saved and keep an unattended station off the library for good.
    const QString text = QStringLiteral("Error: Unable to set library to ") + nodeText;
    LogWithDash(state_, text);
    if (!unreachedLibraries_.contains(nodeText)) unreachedLibraries_ << nodeText;
    // Its queued documents stay unfiled: whoever scheduled the run reads standard error.
    if (Unattended()) ShowBox(text, BoxIcon::Critical);
    return false;
  }
  return true;
}

// Whether the library has the program's tables and folder rules; one without is unticked and said.
bool RunLoop::ReadyForWork(int node, const QString& library) {
  UiPort& ui = *state_.Ui;
  if (!state_.Library.QueueTableExists || !state_.Library.SettingsTableExists) {
    LogWithDash(state_, QStringLiteral("Error: Ambrellis tables are not found in library ") + library);
    ui.SetTreeNodeChecked(kTree, node, false);
    NoteSkippedLibrary(library, QStringLiteral("its Ambrellis tables are not found: set it up first with "
                                               "Setup > Initial Setup... > Setup a Library"));
    return false;
  }
  if (ForeignWorkTableSaid(node, library)) return false;
  if (state_.Rules.RuleCount == 0) {
    LogWithDash(state_, QStringLiteral("Warning: No folder rules identified for ") + library);
    ui.SetTreeNodeChecked(kTree, node, false);
    NoteSkippedLibrary(library, QStringLiteral("it has no folder rules"));
    return false;
  }
  return true;
}

// The housekeeping of every library in every pass, its statements out of the log; whether documents
// wait to be worked.
bool RunLoop::HouseKeep(const QString& library, bool clientLibrary, bool folderItemsTicked,
                        int rememberedVerbose) {
  UiPort& ui = *state_.Ui;
  int cleanupRow = 0;
  if (FirstRunCleanupDue(library, &cleanupRow)) {
    RemoveTransferredItems(state_, library, folderItemsTicked);
    QueueCleanupList[static_cast<size_t>(cleanupRow)][2] = library;
  }
  if (clientLibrary) CleanUpClientFolderItems(state_);
  if (CountWaitingWork(state_, folderItemsTicked) == 0) return false;

  ui.SetStatusText(QStringLiteral("Unlocking Needs_Foldering rows (if any) assigned to ") +
                   StationName(state_));
  MonitorHeartbeat(state_);
  ReleaseStaleLocks(state_);
  ReleaseLeftFolderLocks(state_);
  const int duplicates = CountDuplicateItems(state_);
  ui.SetCheckValue(kVerbose, rememberedVerbose);
  if (duplicates > 0)
    WriteLog(state_,
             QStringLiteral("Warning: there are %1 item(s) that are in Needs_Foldering multiple times")
                 .arg(duplicates));
  return true;
}

// Locks a batch of the library's queued rows to this station; how many, or 0 where none are to be worked.
int RunLoop::LockQueuedRows(const QString& library, const BatchOptions& batch) {
  ShowStatus(
      state_,
      QStringLiteral("Locking Needs_Foldering rows to %1 in library %2").arg(StationName(state_), library));
  WriteLog(state_, DashLine());
  MonitorHeartbeat(state_);
  const int locked = LockBatch(state_, batch);
  if (locked == 0) return 0;
  // Rows queued twice under a chosen SID come along with it; only more items than the batch size
  // mean the lock was not honoured.
  if (batch.BatchSize > 0 && locked > batch.BatchSize && CountLockedItems(state_) > batch.BatchSize) {
    const QString text =
        QStringLiteral(
            "Warning: The Batch Size of %1 does not appear to have been honored - %2document(s) "
            "were returned. Will retry later.")
            .arg(FormatWhole(batch.BatchSize), FormatWhole(locked));
    LogWithDash(state_, text);
    if (DisplayErrors(state_)) ShowBox(text, BoxIcon::Information);
    return 0;
  }
  return locked;
}

void RunLoop::WorkLibrary(int node, const QString& nodeText, int rememberedVerbose) {
  UiPort& ui = *state_.Ui;
  ui.SetStatusText(QStringLiteral("Processing library ") + nodeText);
  MonitorHeartbeat(state_);
  state_.Rules.KeepLoadedRules = false;
  if (!ConnectForWork(nodeText)) return;
  state_.Rules.KeepLoadedRules = true;
  const QString library = state_.Session.LibraryObject->Name();
  // The connect's facts may be older than the pass: a library removed since (Remove a Library on
  // another station) is passed by as one never set up.
  QueueTableWentSinceConnect(state_);
  if (!ReadyForWork(node, library)) return;

  // Housekeeping runs for every library in every pass; its statements stay out of the log.
  ui.SetCheckValue(kVerbose, 0);
  if (state_.Program.MachineName.isEmpty()) state_.Program.MachineName = ConnectedUserId(state_);
  if (!stationNameChecked_) {
    stationNameChecked_ = true;
    WarnWhenStationNameShortened(state_);
  }
  SayWhatLibraryLacks(library);
  const bool clientLibrary = IsClientLibrary(state_, library);
  const bool folderItemsTicked = ui.CheckValue(QStringLiteral("CheckProcessFolderItems")) == 1;
  if (!HouseKeep(library, clientLibrary, folderItemsTicked, rememberedVerbose)) return;

  BatchOptions batch;
  batch.FolderItems = folderItemsTicked || clientLibrary;
  batch.Descending = ui.CheckValue(QStringLiteral("CheckProcessOrder")) == 1;
  batch.BatchSize = ClampToInt(Val(ui.Text(QStringLiteral("TextBatchSize"))));
  const int locked = LockQueuedRows(library, batch);
  if (locked == 0) return;

  ui.SetText(QStringLiteral("LabelDocLibrary"), library);
  ui.SetStatusText(QStringLiteral("Retrieving Needs_Foldering rows in library ") + library);
  MonitorHeartbeat(state_);
  const LockedRows read = ReadLockedRows(state_, batch.Descending, locked);
  if (read.Read == 0) return;
  ui.SetTimerVisible(ui.MenuChecked(kShowTimer));
  ShowStatus(state_,
             QStringLiteral("Processing %1 document(s) in %2").arg(QString::number(read.Read), library));
  WriteLog(state_, DashLine());
  LogSkippedRows(state_, read);
  WriteLog(state_, DashLine());
  if (read.Taken.empty()) {
    LogWithDash(state_, QStringLiteral("No documents added to queue in library ") + library);
    return;
  }
  WorkBatch(library, read.Taken);
}

void RunLoop::WorkBatch(const QString& library, const std::vector<QueueItem>& rows) {
  UiPort& ui = *state_.Ui;
  ui.SetText(QStringLiteral("LabelTotal"), QString::number(rows.size()));
  EmptyBatchCaches(state_);
  CacheForeignColumns(state_, library);
  // The bar counts the batch's rows as they are worked.
  ui.SetProgressRange(static_cast<int>(rows.size()));
  ui.SetProgressValue(0);
  ui.SetProgressVisible(true);
  RegisterWithMonitor(library);
  ui.SetBusyPointer(true);
  ui.PumpEvents();

  const int failedBefore = state_.Run.FailedStatements;
  const int leftBefore = state_.Run.LeftQueuedCount;
  QDateTime stamped = state_.Moment();
  for (size_t k = 0; k < rows.size(); ++k) {
    if (stamped.secsTo(state_.Moment()) >= kLockRefreshSeconds) {
      RefreshBatchLocks(state_);
      stamped = state_.Moment();
    }
    WorkRow(static_cast<int>(k) + 1, rows[k], library);
    // The rows after the fault stay queued: each would meet it again.
    if (state_.Run.CancelFlag || ConnectedLibraryFaulted(state_)) break;
  }

  ReleaseBatch(state_);
  WriteLog(state_, BatchSummary(state_, state_.Run.FailedStatements - failedBefore,
                                state_.Run.LeftQueuedCount - leftBefore));
  WriteLog(state_, EqualsLine());
  state_.Run.LibraryAddedDocsCount = state_.Run.LibraryAddedFoldersCount = state_.Run.LibraryErrorsCount = 0;
}

// ---- A row ---------------------------------------------------------------------------------------

void RunLoop::WorkRow(int k, const QueueItem& item, const QString& library) {
  UiPort& ui = *state_.Ui;
  state_.Run.SaveFlags = DisplayErrors(state_) ? 2 : 3;
  state_.Run.FilingDeferred = false;

  const OwnerCheck owner = CheckRowOwner(state_, item);
  if (owner.Owner == RowOwner::OtherStation) {
    LogWithDash(state_,
                QStringLiteral("Document #%1 is locked by %2").arg(QString::number(item.Sid), owner.Holder));
    outcomes_.Forget(library, item);
  } else if (owner.Owner == RowOwner::Gone) {
    LogWithDash(state_,
                QStringLiteral("Document #%1 no longer exists in the Needs_Foldering table").arg(item.Sid));
    outcomes_.Forget(library, item);
  } else if (owner.Owner == RowOwner::NoOne) {
    LogWithDash(state_, QStringLiteral("Document #%1 is no longer locked to %2 - it waits for a later batch")
                            .arg(QString::number(item.Sid), StationName(state_)));
  } else {
    const int errorsBefore = state_.Run.ErrorsCount;
    const int failedBefore = state_.Run.FailedStatements;
    const bool finished = HandOnSafely(item, library);
    PostToQueue(state_, item.Sid, finished, 0, item.Kind());
    NoteItemEnd(item, library, finished, errorsBefore, failedBefore);
    RestoreSearchFlags(state_, searchFlags_);
    ui.SetText(QStringLiteral("LabelNF"), QString::number(state_.Run.NFRowsCount));
    WriteLog(state_, DashLine());
  }

  ui.SetText(QStringLiteral("LabelRead"), QString::number(k));
  ui.SetProgressValue(k);
  ui.SetText(QStringLiteral("LabelAddedDocs"), QString::number(state_.Run.AddedDocsCount));
  ui.SetText(QStringLiteral("LabelAddedFolders"), QString::number(state_.Run.AddedFoldersCount));
  ui.SetText(QStringLiteral("LabelErrors"), QString::number(state_.Run.ErrorsCount));
  MonitorHeartbeat(state_);
  // The timer window's caption tells the filing time per document read; a hidden window is told
  // nothing, so the caption is built only for a window shown.
  if (!ui.TimerVisible()) return;
  const double read = Val(ui.Text(QStringLiteral("LabelRead")));
  if (read != 0)
    SetTimerCaption(
        state_, WithRowAverage(ui.TimerCaption(), FormatUpToTwoDecimals(state_.Run.FilingSeconds / read)));
}

// An attempt that met an error is one in error whatever its handler answered; one set back to wait
// without an error is not filed.
void RunLoop::NoteItemEnd(const QueueItem& item, const QString& library, bool finished, int errorsBefore,
                          int failedBefore) {
  ItemEnd end = ItemEnd::NotFiled;
  if (state_.Run.ErrorsCount != errorsBefore)
    end = ItemEnd::InError;
  else if (finished && !state_.Run.FilingDeferred)
    end = ItemEnd::Filed;
  outcomes_.Note(library, item, end, state_.Run.FailedStatements - failedBefore);
}

// An item whose handler fails with an exception is one failed attempt of that item alone: the
// disposal's retry rule gives it up in the end, and the rest of the batch is worked.
bool RunLoop::HandOnSafely(const QueueItem& item, const QString& library) {
  QString failure;
  try {
    return HandOn(item, library);
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  state_.Run.FilingDeferred = false;
  ++state_.Run.ErrorsCount;
  ++state_.Run.LibraryErrorsCount;
  LogError(state_, 0,
           item.Kind() == QueueItemKind::FolderItem ? QStringLiteral("ProcessFolderItem")
                                                    : QStringLiteral("ProcessDocument"),
           failure.isEmpty() ? QStringLiteral("Item #%1 failed").arg(item.Sid)
                             : QStringLiteral("Item #%1 failed: %2").arg(QString::number(item.Sid), failure));
  return false;
}

// The row's item handed to its handler; true when it is finished.
bool RunLoop::HandOn(const QueueItem& item, const QString& library) {
  if (item.Kind() == QueueItemKind::FolderItem) {
    LogNoteWithDash(state_, [&] {
      return QStringLiteral("Processing folder item System_ID #%1 in library %2")
          .arg(QString::number(item.Sid), library);
    });
    if (!IsClientLibrary(state_, library)) return services_.ProcessFolderItem(state_, item.Sid, library);
    ShowStatus(state_, QStringLiteral("Processing folder item for %1 in library %2")
                           .arg(state_.Program.ClientName, library));
    WriteLog(state_, DashLine());
    const FolderItemRow folderItem = ReadFolderItem(state_, item.Sid);
    if (folderItem.HasProps.isEmpty() && folderItem.Docnumber != 0 && folderItem.Parent != 0)
      return services_.MoveDoc(state_, folderItem.Parent, folderItem.Docnumber, folderItem.ParentLibrary,
                               folderItem.ItemLibrary, -1);
    state_.Run.CurrentDocStatus = 0;
    return true;
  }
  LogNoteWithDash(state_, [&] {
    return QStringLiteral("Processing document #%1 in library %2").arg(QString::number(item.Sid), library);
  });
  const bool finished = services_.ProcessDocument(state_, item.Sid, 0, library, QVariant());
  // A document whose profile is not ready yet is tried again later.
  return finished && state_.Run.CurrentDocStatus == kDocumentAvailable;
}

void RunLoop::EndOfNode(int rememberedVerbose) {
  UiPort& ui = *state_.Ui;
  UnregisterFromMonitor();
  state_.Rules.KeepLoadedRules = false;
  ui.SetProgressValue(0);
  ui.SetTimerVisible(ui.MenuChecked(kShowTimer));
  ui.SetText(QStringLiteral("LabelDocLibrary"), QString());
  state_.Session.FolderObject.reset();
  if (state_.Session.ProfileObject) state_.Session.ProfileObject->Close();
  state_.Session.ProfileObject.reset();
  ui.SetCheckValue(kVerbose, rememberedVerbose);
}

// ---- The monitor ---------------------------------------------------------------------------------

void RunLoop::RegisterWithMonitor(const QString& library) {
  if (!state_.Run.MonitorLinkArmed) return;
  state_.Ui->SetStatusText(QStringLiteral("Checking for TrelMonitor - please wait..."));
  MonitorHeartbeat(state_);
  const auto window = static_cast<int32_t>(state_.Session.MainWindowHandle);
  state_.Run.MonitorLinkArmed =
      state_.Monitor &&
      state_.Monitor->RegisterWithMonitor(
          window, kMonitorRegistration, QStringLiteral("Ambrellis on ") + library,
          state_.Library.DatabaseEngine, state_.Library.DatabaseServer, state_.Library.DatabaseName,
          state_.Library.MonitorSqlLogin, state_.Library.MonitorSqlPassword);
  if (state_.Run.MonitorLinkArmed) state_.Monitor->NotifyMonitorRunning(window, kMonitorRunning);
}

void RunLoop::UnregisterFromMonitor() {
  if (state_.Run.MonitorLinkArmed && state_.Monitor)
    state_.Monitor->UnregisterFromMonitor(static_cast<int32_t>(state_.Session.MainWindowHandle));
}

// ---- End of the run ------------------------------------------------------------------------------

void RunLoop::EndRun() {
  UiPort& ui = *state_.Ui;
  ui.SetText(QStringLiteral("LabelDocLibrary"), QString());
  ui.SetProgressVisible(false);
  if (totalSeconds_ >= 1) {
    const QString text =
        QStringLiteral("Finished processing (total time: %1 second(s))").arg(FormatWhole(totalSeconds_)) +
        LeftQueuedNote(state_);
    LogWithDash(state_, text);
    ui.SetStatusText(text);
    MonitorHeartbeat(state_);
    if (!Unattended()) ShowBox(text, BoxIcon::Information);
  }
  CommonEnd(true);
}

void RunLoop::CommonEnd(bool withSeparator) {
  UiPort& ui = *state_.Ui;
  if (withSeparator) WriteLog(state_, DashLine());
  RestoreSearchFlags(state_, searchFlags_);
  UnregisterFromMonitor();
  if (state_.Settings)
    state_.Settings->SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("IsRunning"),
                                 QStringLiteral("0"));
  ui.SetProgressVisible(false);
  ui.SetTimerVisible(false);
  state_.Rules.KeepLoadedRules = false;
  if (!startLibrary_.isEmpty()) ConnectLibrary(state_, startLibrary_);
  ui.ShowRestingColour();
  state_.Run.RunFlag = false;
  ClearCancelFlag(state_);
  for (const char* control : {"TextPauseStart", "TextPauseEnd", "Button_Go", "Button_Exit"})
    ui.SetControlEnabled(QString::fromLatin1(control), true);
  ui.SetControlFocus(QStringLiteral("Button_Go"));
  ui.SetBusyPointer(false);
  ui.SetStatusText(savedStatus_);
  MonitorHeartbeat(state_);
  FinishWorkspaceNotices(state_);
  if (Unattended()) {
    ReportIncompleteRun();
  } else {
    NameErrorCauses(state_, false);
  }
  const bool endProgram =
      HasSwitch(state_.Program.CommandLine.toUpper(), QStringLiteral("/X")) || state_.Session.EndAfterRun;
  if (endProgram && hooks_.UnloadMainWindow) hooks_.UnloadMainWindow();
}

// ---- Libraries set aside ---------------------------------------------------------------------------

// A library an unattended run cannot use is set aside for this run only (its cleared mark is not
// stored); whoever scheduled the run reads which and why.
void RunLoop::NoteSkippedLibrary(const QString& library, const QString& why, bool markCleared) {
  if (!Unattended() || library.isEmpty()) return;
  if (markCleared && !clearedMarks_.contains(library)) clearedMarks_ << library;
  for (const auto& skipped : skippedLibraries_)
    if (skipped.first == library) return;
  skippedLibraries_.emplace_back(library, why);
}

// With no library ticked, an unattended run works none of them.
void RunLoop::NoteUntickedLibraries() {
  UiPort& ui = *state_.Ui;
  for (int i = 1; i <= ui.TreeNodeCount(kTree); ++i)
    if (ui.TreeNodeIsRoot(kTree, i))
      NoteSkippedLibrary(ui.TreeNodeText(kTree, i), QStringLiteral("not ticked"), false);
}

// The program's end stores the tree's marks: a mark this run cleared is given back while the run
// lasts (and stores nothing), so that the next run tries the library again.
void RunLoop::GiveBackClearedMarks() {
  UiPort& ui = *state_.Ui;
  for (int i = 1; i <= ui.TreeNodeCount(kTree); ++i)
    if (ui.TreeNodeIsRoot(kTree, i) && clearedMarks_.contains(ui.TreeNodeText(kTree, i)))
      ui.SetTreeNodeChecked(kTree, i, true);
}

QStringList RunLoop::TickedLibraries() const {
  UiPort& ui = *state_.Ui;
  QStringList libraries;
  for (int i = 1; i <= ui.TreeNodeCount(kTree); ++i)
    if (ui.TreeNodeIsRoot(kTree, i) && ui.TreeNodeChecked(kTree, i)) libraries << ui.TreeNodeText(kTree, i);
  return libraries;
}

// Whether the connected library's queue table was found to be the program's own when the run looked
// at its tables.
bool RunLoop::QueueKnownAsTheProgramsOwn() {
  const LibraryCacheEntry* entry = CurrentCacheEntry(state_);
  return entry && (*entry)[cache::QueueTableMaker] == QLatin1String("-1");
}

// The documents and items waiting in the libraries' queues; the run's own library is connected again
// afterwards.
int RunLoop::CountQueued(const QStringList& libraries) {
  int queued = 0;
  for (const QString& library : libraries) {
    const bool setAside = !foreignWorkTables_.value(library.toUpper()).isEmpty();
    if (!ConnectLibrary(state_, library) || !state_.Library.QueueTableExists) continue;
    // Another's table of the queue's name is sent no statement; a library set aside for another's
    // settings table still has its own queue, whose documents are left undone.
    if (setAside && !QueueKnownAsTheProgramsOwn()) continue;
    queued += CountWaitingWork(state_, true);
  }
  if (!libraries.isEmpty() && !startLibrary_.isEmpty()) ConnectLibrary(state_, startLibrary_);
  return queued;
}

void RunLoop::ReportSkippedLibraries() {
  if (skippedLibraries_.empty()) return;
  QStringList named;
  for (const auto& [library, why] : skippedLibraries_) named << QStringLiteral("%1 (%2)").arg(library, why);
  const QString text =
      QStringLiteral("Warning: Libraries skipped by this run - ") + named.join(QStringLiteral("; "));
  LogWithDash(state_, text);
  WriteStandardError(text);
}

// A library whose queue or settings table another made is set aside for the run: asked once a run,
// said once, and no statement goes to that table.
bool RunLoop::ForeignWorkTableSaid(int node, const QString& library) {
  if (!hooks_.ForeignWorkTable) return false;
  const QString key = library.toUpper();
  const bool asked = foreignWorkTables_.contains(key);
  const QString text = asked ? foreignWorkTables_.value(key) : hooks_.ForeignWorkTable();
  foreignWorkTables_.insert(key, text);
  if (text.isEmpty()) return false;
  if (!asked) {
    LogWithDash(state_, text);
    WriteStandardError(text);
  }
  state_.Ui->SetTreeNodeChecked(kTree, node, false);
  NoteSkippedLibrary(library, QStringLiteral("a table of its Ambrellis tables' names was made by another"));
  return true;
}

// A library set up before this version lacks what it adds, and costs more to file in: said once a
// library, with the step that adds it.
void RunLoop::SayWhatLibraryLacks(const QString& library) {
  if (!hooks_.LibraryLacks || lacksLooked_.contains(library, Qt::CaseInsensitive)) return;
  lacksLooked_ << library;
  const QString text = hooks_.LibraryLacks();
  if (text.isEmpty()) return;
  LogWithDash(state_, text);
  WriteStandardError(text);
}

// A library that no statement can get past ends its part of the run at once; whoever runs the
// program learns which file, why and what to do, once a run.
void RunLoop::ReportLibraryFault(const QString& nodeText) {
  const LibraryFault* fault = FaultOfLibrary(state_, nodeText);
  if (!fault) return;
  for (const auto& [library, reason] : faultedLibraries_)
    if (SameLibrary(library, fault->Library)) return;
  faultedLibraries_.emplace_back(fault->Library, fault->Info.Reason);
  const QString text = LibraryFaultText(*fault, RunWorkKept());
  // The log has it already.
  if (Unattended()) {
    WriteStandardError(text);
  } else {
    ShowBox(text, BoxIcon::Critical);
  }
}

// A run the system stopped with work left says so: its remaining documents wait for the next run.
QString RunLoop::StopReport() {
  const QString signal = hooks_.StopRequest ? hooks_.StopRequest() : QString();
  if (signal.isEmpty()) return {};
  const int left = CountQueued(TickedLibraries());
  if (left == 0) return {};
  QString text = QStringLiteral("stopped by %1: %2 document(s) left queued").arg(signal, FormatWhole(left));
  if (const QString wait = StoppedWaitText(state_); !wait.isEmpty())
    text += QStringLiteral(" (%1)").arg(wait);
  return text;
}

// The exit code is all a scheduler sees of the run: work left undone gives its own code.
void RunLoop::ReportIncompleteRun() {
  ReportSkippedLibraries();
  GiveBackClearedMarks();
  QStringList undone;
  QStringList skipped;
  for (const auto& entry : skippedLibraries_) skipped << entry.first;
  if (const int queued = CountQueued(skipped); queued > 0)
    undone << QStringLiteral("%1 document(s) left queued in skipped libraries").arg(FormatWhole(queued));
  if (const QString stopped = StopReport(); !stopped.isEmpty()) undone << stopped;
  if (!unreachedLibraries_.isEmpty())
    undone << QStringLiteral("libraries not reached: ") + unreachedLibraries_.join(QStringLiteral(", "));
  for (const auto& [library, reason] : faultedLibraries_)
    undone << QStringLiteral("library %1 left with its documents queued (%2)").arg(library, reason);
  // What the items' last attempts left, by library: one filed in a later pass is done.
  undone << outcomes_.Undone(state_.Run.FailedStatements - failedStatementsAtStart_);
  if (endedInError_) undone << QStringLiteral("the run ended in error");
  if (!excludeListFault_.isEmpty())
    undone << QStringLiteral("no document filed: the exclude list %1").arg(excludeListFault_);
  if (undone.isEmpty()) return ReportWorkDone();
  state_.Session.ExitCode = kRunIncompleteExitCode;
  const QString text =
      QStringLiteral("Warning: The run ended with work left undone - ") + undone.join(QStringLiteral("; "));
  LogWithDash(state_, text);
  WriteStandardError(text);
  NameErrorCauses(state_, true);
}

// A run that could not file documents at first, and filed them all in the end, says so where its
// errors and warnings were read.
void RunLoop::ReportWorkDone() {
  const int filed = outcomes_.FiledAtLast();
  if (filed == 0) return;
  const QString text =
      QStringLiteral(
          "The run ended with all its work done - %1 document(s) it could not file at first were "
          "filed in a later pass")
          .arg(FormatWhole(filed));
  LogWithDash(state_, text);
  WriteStandardError(text);
}

void RunLoop::ErrorEnd(const QString& description) {
  endedInError_ = true;
  if (state_.Dialog)
    state_.Dialog->MessageBox({QStringLiteral("Error!"), QString(), BoxButtons::Ok, BoxIcon::None});
  LogError(state_, 0, QStringLiteral("Button_Go"), description);
  WriteLog(state_, DashLine());
  Skippable([&] { CommonEnd(false); });
}

}  // namespace amb
