/*
 * Runs the duplicate-folder merge command, from its menu handler to its closing message.
 * RemoveDupFolders saves the window's state in an EntryWindow, claims the station and hands over
 * to MergeChosenLibrary; CommonExit afterwards puts the window back. MergeChosenLibrary has the
 * user pick a library, runs the optional tidying services and finishes removals a stopped run
 * left. It then repeats RunPass (search, summary, questions, MergeGroups) while a pass still moves
 * or removes something, and repoints workspace items at the end. One DuplicateMergeRun carries the
 * run-wide counters across passes, while RunPass resets the per-pass ones.
 */
#include "tools/folders/DuplicateMerge.h"

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StationCommandClaim.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/FolderLockTable.h"
#include "security/ClientViews.h"
#include "tools/folders/CommandWindow.h"
#include "tools/folders/CountedStep.h"
#include "tools/folders/DuplicateSearch.h"
#include "tools/folders/FolderRemoval.h"
#include "tools/folders/GroupMerge.h"
#include "tools/folders/RunCounters.h"
#include "tools/folders/WorkspaceRepointing.h"

namespace amb {

namespace {

// The main window as the command found it, put back by its common exit.
struct EntryWindow {
  CommandEntry Command;
  // The check box value found at entry; the run forces the box to 1 and CommonExit writes this
  // value back.
  int DisplayErrors = 0;
  CounterCaptions Captions;
  // The rules flag as found; the command sets it true for its run and CommonExit restores it.
  bool KeepLoadedRules = false;
};

// Without a window it returns right after the command entry, leaving DisplayErrors and Captions at
// their defaults; CommonExit reads those two only when there is a window.
EntryWindow PrepareWindow(SharedState& state) {
  EntryWindow entry;
  entry.KeepLoadedRules = state.Rules.KeepLoadedRules;
  entry.Command = NoteCommandEntry(state);
  if (!state.Ui) return entry;
  entry.DisplayErrors = state.Ui->CheckValue(QStringLiteral("CheckDisplayErrors"));
  state.Ui->SetCheckValue(QStringLiteral("CheckDisplayErrors"), 1);
  entry.Captions = NoteCounterCaptions(state);
  ShowItemCaptions(state);
  SetRunCounters(state, QString());
  return entry;
}

// The error-display check goes back before the reconnect and end of the run, the rules flag after
// it. The exit button, captions, counters and status line are touched only when there is a window.
void CommonExit(SharedState& state, const EntryWindow& entry) {
  WriteLog(state, DashLine());
  RefreshClientViews(state);
  if (state.Ui) state.Ui->SetCheckValue(QStringLiteral("CheckDisplayErrors"), entry.DisplayErrors);
  ReconnectAndEndRun(state, entry.Command);
  state.Rules.KeepLoadedRules = entry.KeepLoadedRules;
  if (!state.Ui) return;
  state.Ui->SetControlEnabled(QStringLiteral("Button_Exit"), true);
  RestoreCounterCaptions(state, entry.Captions);
  SetRunCounters(state, QString());
  RestoreStatusLine(state, entry.Command);
}

QString Summary(const DuplicateMergeRun& run) {
  return QStringLiteral(
             "Results for library %1:\r\n%2 root item(s) with %3 duplicate name(s)\r\n%4 folder item(s) "
             "with %5 duplicate name(s).")
      .arg(run.ChosenLibrary, QString::number(run.RootMemberTotal), QString::number(run.RootGroupCount),
           QString::number(run.ItemMemberTotal), QString::number(run.ItemGroupCount));
}

// Again runs one more pass; Finished ends the passes with the closing message; Stopped ends them
// without it and makes MergeChosenLibrary return false.
enum class PassEnd { Again, Finished, Stopped };

// One pass: search, results, questions, merge. Finished: nothing more to merge, or cancelled while
// merging; Stopped: the command ends without its closing message.
PassEnd RunPass(SharedState& state, DuplicateMergeRun& run, bool& firstPass) {
  // The chosen library is connected anew at the start of every pass, and losing it stops the
  // command.
  if (!ConnectLibrary(state, run.ChosenLibrary)) return PassEnd::Stopped;
  // Only per-pass values are reset here; MovedCount, RemovedCount, ErrorCount, KeptFolders,
  // LoopLinksLeft and Replacements carry across passes.
  run.PassChangeCount = 0;
  run.PassRemovedCount = 0;
  run.RootMemberTotal = 0;
  run.RootGroupCount = 0;
  run.Groups.clear();
  run.RootGroups = false;
  if (state.Ui) {
    state.Ui->SetText(QStringLiteral("LabelTotal"), QString());
    state.Ui->SetText(QStringLiteral("LabelRead"), QString());
  }
  // False here is a cancel after the sub-folder link count, which ends the command without its
  // closing message.
  if (!SearchDuplicateGroups(state, run)) return PassEnd::Stopped;
  if (run.SearchFailed) {
    // Duplicates the search could not read would be left without a word: the run ends with an error.
    ++run.ErrorCount;
    WriteLog(state, QStringLiteral("Error: The search for duplicate folders in library %1 failed - nothing "
                                   "more was merged")
                        .arg(run.ChosenLibrary));
    WriteLog(state, DashLine());
    return PassEnd::Finished;
  }
  const QString summary = Summary(run);
  ShowStatus(state, summary);
  WriteLog(state, DashLine());
  // No groups found: the passes end and the closing message is shown.
  if (run.Groups.empty() && run.RootMemberTotal == 0) return PassEnd::Finished;
  // Only the first pass asks whether to merge; a later pass runs because the previous one changed
  // something, and goes on without asking. The sort question below is asked on every pass.
  if (firstPass) {
    firstPass = false;
    if (ShowMessage(state, summary + QStringLiteral("\r\nDo you want to continue merging them?"),
                    BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes) {
      WriteLog(state, QStringLiteral("You have chosen NOT to merge any items"));
      WriteLog(state, DashLine());
      return PassEnd::Stopped;
    }
  }
  // 6 when the user answers Yes, which means sort after merging; any other answer stores 7.
  run.SortAnswer =
      ShowMessage(state, QStringLiteral("Do you want me to sort the folders after merging them?"),
                  BoxIcon::None, BoxButtons::YesNo) == BoxAnswer::Yes
          ? 6
          : 7;
  MergeGroups(state, run);
  // A cancel during the merge still ends with the closing message, counting what was done.
  if (state.Run.CancelFlag) return PassEnd::Finished;
  firstPass = false;
  // The passes end once one of them neither changes nor removes anything. For example, pass 1
  // removes three folders and gives Again; pass 2 finds groups but changes nothing and gives
  // Finished.
  return run.PassChangeCount != 0 || run.PassRemovedCount != 0 ? PassEnd::Again : PassEnd::Finished;
}

// The links the merge left where they were, as their move would have closed a loop of links.
QString LoopLinksText(const DuplicateMergeRun& run) {
  // Empty when no link was left, so the closing text ends at the error count. Two entries A and B
  // give " 2 link(s) were left ...: folder A; folder B.".
  if (run.LoopLinksLeft.isEmpty()) return QString();
  return QStringLiteral(
             " %1 link(s) were left where they were, as moving them would close a loop of links: "
             "folder %2.")
      .arg(QString::number(run.LoopLinksLeft.size()), run.LoopLinksLeft.join(QStringLiteral("; folder ")));
}

// The time comes from state.Now() in 12-hour form with AM/PM; the text goes both to the status
// line and to an information box.
void ShowClosing(SharedState& state, const DuplicateMergeRun& run) {
  const QString text =
      QStringLiteral(
          "Finished processing duplicate folder item(s) at %1. \r\nThere were %2 folders(s) "
          "and item(s) moved, %3 folder(s) removed, and %4 error(s).")
          .arg(state.Now().time().toString(QStringLiteral("hh:mm:ss AP")), QString::number(run.MovedCount),
               QString::number(run.RemovedCount), QString::number(run.ErrorCount)) +
      LoopLinksText(run);
  ShowStatus(state, text);
  ShowMessage(state, text, BoxIcon::Information);
}

// False when the library choice is cancelled or the passes ended Stopped; true only once the
// closing message was shown.
bool MergeChosenLibrary(SharedState& state, DuplicateMergeRun& run, const MergeServices& services) {
  if (state.Ui) state.Ui->SetStatusText(QStringLiteral("Selecting library to process"));
  if (!SelectLibrary(state)) return false;
  run.ChosenLibrary = ConnectedLibraryName(state);
  state.Run.SaveFlags = 3;
  // Each optional service runs only when it is set, inside RunCountedStep with the run's error
  // counter and a text naming what it did.
  if (services.StripSpacesAndDups)
    RunCountedStep(state, run.ErrorCount, QStringLiteral("folder names were tidied"),
                   [&] { services.StripSpacesAndDups(state, run.ChosenLibrary); });
  if (services.CleanupFolders)
    RunCountedStep(state, run.ErrorCount, QStringLiteral("folder rows were repaired"),
                   [&] { services.CleanupFolders(state, run.ChosenLibrary); });
  if (state.Ui) state.Ui->ShowWorkingColour();
  // The run flag is set and the cancel flag cleared before the removal work, so a cancel left over
  // from earlier does not stop the first pass.
  state.Run.RunFlag = true;
  ClearCancelFlag(state);
  ShowStatus(state, QStringLiteral("Start of duplicate removal in library ") + run.ChosenLibrary);
  WriteLog(state, DashLine());
  // A stopped run of this workstation could not give back the chains it held, the chain of a member
  // whose removal the next step finishes among them.
  Skippable([&] { ReleaseLeftFolderLocks(state, kChainLockName); });
  // Removals finished here add to RemovedCount, so they show in the closing total.
  RunCountedStep(state, run.ErrorCount, QStringLiteral("stopped folder removals were finished"),
                 [&] { run.RemovedCount += FinishStoppedRemovals(state); });
  // Replacements gather across all passes and are read by the workspace repointing after them.
  run.Replacements.clear();
  bool firstPass = true;
  PassEnd end = PassEnd::Again;
  while (end == PassEnd::Again) {
    // Reset to Stopped before each step, so if RunPass does not return a value the loop ends as
    // Stopped instead of repeating the previous pass's result.
    end = PassEnd::Stopped;
    RunCountedStep(state, run.ErrorCount, QStringLiteral("duplicate folders were searched for"),
                   [&] { end = RunPass(state, run, firstPass); });
  }
  // Runs after the passes whatever their end, Stopped included, so folders removed before a stop
  // still have their workspace items repointed.
  RunCountedStep(state, run.ErrorCount, QStringLiteral("workspace items were repointed"),
                 [&] { RemoveRepeatedWorkspaceItems(state, run, services); });
  // Stopped skips only the closing message; the repointing above has already run.
  if (end == PassEnd::Stopped) return false;
  Skippable([&] { ShowClosing(state, run); });
  return true;
}

}  // namespace

// Returns false at once when the session guard refuses, before any window state is saved; past
// that point CommonExit always follows the claimed work.
bool RemoveDupFolders(SharedState& state, const MergeServices& services) {
  if (!LibraryCommandMayStart(state, QStringLiteral("RemoveDupFolders"))) return false;
  DuplicateMergeRun run;
  const EntryWindow entry = PrepareWindow(state);
  WriteLog(state, QStringLiteral("Executing function to cleanup folders"));
  WriteLog(state, EqualsLine());
  // Set for the whole run; CommonExit puts back the value PrepareWindow saved.
  state.Rules.KeepLoadedRules = true;
  bool result = false;
  // The merge gives back and takes over chains held under this station's name.
  WhileStationClaimed(state, QStringLiteral("Remove Duplicate Folders"),
                      [&] { Skippable([&] { result = MergeChosenLibrary(state, run, services); }); });
  CommonExit(state, entry);
  return result;
}

void MNAmbrellisCheckForDups_Click(SharedState& state, const MergeServices& services) {
  Skippable([&] { RemoveDupFolders(state, services); });
  // Enabled here as well, because CommonExit, which also enables it, does not run when the session
  // guard refuses the command.
  if (state.Ui) state.Ui->SetControlEnabled(QStringLiteral("Button_Exit"), true);
}

}  // namespace amb
