#include "tools/folders/GroupMerge.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderChain.h"
#include "filing/FolderItemOrder.h"
#include "filing/FolderSort.h"
#include "security/ClientViews.h"
#include "tools/folders/ChainUnlink.h"
#include "tools/folders/CountedStep.h"
#include "tools/folders/DuplicateMembers.h"
#include "tools/folders/DuplicateMergeRun.h"
#include "tools/folders/FolderRemoval.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/folders/WorkspaceRepointing.h"

namespace amb {

namespace {

// One FOLDER_ITEM row filed into the member being merged.
struct ContentEntry {
  QString Parent;
  QString Docnumber;
  QString ParentLibrary;
  QString ItemLibrary;
  QString SystemId;
};

// The member's contents in its own library: the rows of this library that file into this very
// folder (a folder of the same number in another library is a different folder). The survivor is
// never moved into itself.
std::vector<ContentEntry> ReadContents(SharedState& state, const DuplicateMember& member,
                                       const DuplicateMember& survivor, bool* failed) {
  const QString library = ConnectedLibraryName(state);
  ShowStatus(
      state,
      QStringLiteral("Retrieving contents of folder #%1 in library %2 (1)").arg(member.Number, library));
  WriteLog(state, DashLine());
  const QueryRows read =
      ReadRows(state,
               FolderLinkRowsSql(QStringLiteral("FI.PARENT = %1 AND FI.PARENT_LIBRARY = %2")
                                     .arg(member.Number, RemoteLibraryIdSql(library))),
               6);
  *failed = read.Failed;
  std::vector<ContentEntry> contents;
  for (const QStringList& row : NumberedRows(read)) {
    if (FormatWhole(Val(row[1])) == survivor.Number && SameLibrary(row[3], survivor.ItemLibrary)) continue;
    contents.push_back({row[0], row[1], row[2], row[3], row[5]});
  }
  return contents;
}

// Rows of the connected library that already file the entry's item into the survivor.
double SurvivorHolds(SharedState& state, const DuplicateMember& survivor, const ContentEntry& entry,
                     bool* failed) {
  return RunCount(
      state,
      QStringLiteral("SELECT COUNT(*) FROM [OWNER].FOLDER_ITEM FI "
                     "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
                     "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
                     "LEFT OUTER JOIN [OWNER].PROFILE PR ON PR.DOCNUMBER = FI.DOCNUMBER "
                     "WHERE FI.PARENT = %1 "
                     "AND PL.LIBRARY_NAME = '%2'  AND FI.DOCNUMBER = %3 AND RL.LIBRARY_NAME = '%4' ")
          .arg(survivor.Number, FixSQLText(survivor.ItemLibrary), FormatWhole(Val(entry.Docnumber)),
               FixSQLText(entry.ItemLibrary)),
      failed);
}

QString MoveToSurvivorSql(const DuplicateMember& survivor, int version, const QString& where) {
  return QStringLiteral(
             "UPDATE [OWNER].FOLDER_ITEM SET PARENT = %1, PARENT_VERSION = %2, PARENT_LIBRARY = %3 WHERE %4")
      .arg(survivor.Number, QString::number(version), RemoteLibraryIdSql(survivor.ItemLibrary), where);
}

// The row while it is still filed in the member: a row another workstation moved first is its move.
QString StillInMember(const DuplicateMember& member, const QString& systemId) {
  return QStringLiteral("SYSTEM_ID = %1 AND PARENT = %2 AND PARENT_LIBRARY = %3")
      .arg(systemId, member.Number, RemoteLibraryIdSql(member.ItemLibrary));
}

// A row of the survivor's own library leaves the member's chain and joins the end of the survivor's
// in one statement, so that both orders hold without a sort; a mirror row only changes its parent.
int MoveChainedRow(SharedState& state, const DuplicateMember& member, const DuplicateMember& survivor,
                   int version, const QString& systemId, bool* failed) {
  return MoveToChainEnd(state, systemId, member.Number, survivor.Number, version, survivor.ItemLibrary,
                        failed);
}

void CountMoved(SharedState& state, DuplicateMergeRun& run, int changed) {
  run.MovedCount += changed;
  run.PassChangeCount += changed;
  SetLabel(state, "LabelNF", FormatWhole(run.MovedCount));
}

// The copy of the entry's link that its item's own library keeps follows the row, or goes when the
// row stays behind to be removed with the member. It goes first: false when it could not, and the
// row then stays in the member for a later run, which still finds it there.
bool MoveMirrorRow(SharedState& state, DuplicateMergeRun& run, const DuplicateMember& survivor, int version,
                   const ContentEntry& entry, bool moving) {
  const QString here = ConnectedLibraryName(state);
  if (entry.ItemLibrary.isEmpty() || SameLibrary(entry.ItemLibrary, here)) return true;
  bool done = false;
  Skippable([&] {
    if (!ConnectLibrary(state, entry.ItemLibrary)) return;
    const QString mirror =
        QStringLiteral("PARENT = %1 AND PARENT_LIBRARY = %2 AND DOCNUMBER = %3 AND LIBRARY = %4")
            .arg(FormatWhole(Val(entry.Parent)), RemoteLibraryIdSql(entry.ParentLibrary),
                 FormatWhole(Val(entry.Docnumber)), RemoteLibraryIdSql(entry.ItemLibrary));
    bool failed = false;
    const bool held = SurvivorHolds(state, survivor, entry, &failed) != 0;
    if (failed) return;
    if (moving && !held)
      CountMoved(state, run, RunChange(state, MoveToSurvivorSql(survivor, version, mirror), &failed));
    else
      RunChange(state, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE ") + mirror, &failed);
    done = !failed;
  });
  Skippable([&] { ConnectLibrary(state, here); });
  return done;
}

// A move that failed half-way, or a chain an earlier run left when it was stopped, is put right
// here, in the connected library: nothing later looks at the folder's chain again.
void KeepChainWhole(SharedState& state, const QString& folder) {
  if (ChainIsWhole(state, folder)) return;
  if (FinishAppends(state, folder) && ChainIsWhole(state, folder)) return;
  WriteLog(state,
           QStringLiteral("Warning: The items of folder #%1 in library %2 are out of chain - sorting them")
               .arg(folder, ConnectedLibraryName(state)));
  SortThisFolder(state, ValAsInt(folder), ConnectedLibraryName(state), 0);
}

// The member's and the survivor's chains: the survivor's while rows move into it, so that no filing
// appends to it between a read and the write made on it; the member's from the read of its contents
// to its removal, so that no filing puts an item into it that would go with it. Taken in number
// order, so that two merges never each hold one and wait for the other.
struct HeldChains {
  std::unique_ptr<FolderChainLock> Member;
  std::unique_ptr<FolderChainLock> Survivor;
  // The member's rows as read under its chain.
  QSet<QString> Read;
  // Links left in the member because their move would close a loop of links.
  int LoopLinksLeft = 0;
  bool OnlyLoopLinksLeft = false;  // every other content moved
};

// False when another workstation kept one too long: nothing is held then.
bool HoldChains(SharedState& state, const DuplicateMember& member, const DuplicateMember& survivor,
                HeldChains& held) {
  const QString library = ConnectedLibraryName(state);
  const bool memberFirst = ValAsInt(member.Number) <= ValAsInt(survivor.Number);
  for (const bool takingMember : {memberFirst, !memberFirst}) {
    const QString& folder = takingMember ? member.Number : survivor.Number;
    std::unique_ptr<FolderChainLock>& lock = takingMember ? held.Member : held.Survivor;
    // One folder of the library is held once.
    if (!takingMember && folder == member.Number) continue;
    lock = std::make_unique<FolderChainLock>(state, ValAsInt(folder), library);
    if (MayWorkUnderLock(lock->Take(), [&] {
          WriteLog(state,
                   lock->StillHeldWarning(
                       QStringLiteral("the items of folder #%1 wait for a later run").arg(member.Number)));
        }))
      continue;
    held.Survivor.reset();
    held.Member.reset();
    return false;
  }
  return true;
}

// The folders of the connected library that lead to `folder` through its own links, the folder itself
// among them; nothing when they could not all be read.
std::optional<QSet<QString>> FoldersLeadingTo(SharedState& state, const QString& folder) {
  const QString own = RemoteLibraryIdSql(ConnectedLibraryName(state));
  QSet<QString> found{folder};
  QStringList next{folder};
  while (!next.isEmpty()) {
    const QueryRows read =
        ReadRows(state,
                 QStringLiteral("SELECT DISTINCT PARENT FROM [OWNER].FOLDER_ITEM "
                                "WHERE DOCNUMBER IN (%1) "
                                "AND (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL OR PARENT_LIBRARY = %2) "
                                "AND (LIBRARY = 0 OR LIBRARY IS NULL OR LIBRARY = %2)")
                     .arg(next.join(QStringLiteral(", ")), own),
                 1);
    if (read.Failed) return std::nullopt;
    next.clear();
    for (const QStringList& row : NumberedRows(read)) {
      const QString parent = FormatWhole(Val(row[0]));
      if (found.contains(parent)) continue;
      found.insert(parent);
      next << parent;
    }
  }
  return found;
}

// Whether the entry's item leads to the survivor through links of the connected library: moved into
// the survivor, it would hold itself. The folders are read once per member, at its first entry of this
// library; a read that failed counts as a loop, and the link stays.
bool WouldCloseLoop(SharedState& state, const DuplicateMember& survivor, const ContentEntry& entry,
                    std::optional<std::optional<QSet<QString>>>& leading) {
  const QString here = ConnectedLibraryName(state);
  if (!SameLibrary(survivor.ItemLibrary, here) || !SameLibrary(entry.ItemLibrary, here)) return false;
  if (!leading) leading = FoldersLeadingTo(state, survivor.Number);
  return !*leading || (*leading)->contains(FormatWhole(Val(entry.Docnumber)));
}

void LeaveLoopLink(SharedState& state, DuplicateMergeRun& run, const DuplicateMember& member,
                   const DuplicateMember& survivor, const ContentEntry& entry) {
  const QString item = FormatWhole(Val(entry.Docnumber));
  run.LoopLinksLeft << QStringLiteral("#%1 in #%2 (into #%3)").arg(item, member.Number, survivor.Number);
  WriteLog(state,
           QStringLiteral("Warning: Item #%1 stays in folder #%2 in library %3: moved into folder #%4 it "
                          "would close a loop of links, as item #%1 leads to folder #%4")
               .arg(item, member.Number, ConnectedLibraryName(state), survivor.Number));
  WriteLog(state, DashLine());
}

// The entries move into the survivor in their order, held there already or not; false at the first
// that could not move. A link whose move would close a loop of links stays in the member, counted in
// `held`, and the entries after it move all the same.
bool MoveEntries(SharedState& state, DuplicateMergeRun& run, const DuplicateMember& member,
                 const DuplicateMember& survivor, const std::vector<ContentEntry>& contents,
                 HeldChains& held) {
  ShowStatus(state, QStringLiteral("Moving %1 folder item(s) into folder #%2 in library %3")
                        .arg(QString::number(contents.size()), survivor.Number, ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  const int version = ClampToInt(RunCount(
      state,
      QStringLiteral("SELECT VERSION_ID FROM [OWNER].VERSIONS WHERE DOCNUMBER = %1 ORDER BY VERSION_ID")
          .arg(survivor.Number)));
  std::optional<std::optional<QSet<QString>>> leading;
  for (const ContentEntry& entry : contents) {
    if (WouldCloseLoop(state, survivor, entry, leading)) {
      LeaveLoopLink(state, run, member, survivor, entry);
      ++held.LoopLinksLeft;
      continue;
    }
    bool failed = false;
    const bool there = SurvivorHolds(state, survivor, entry, &failed) != 0;
    // The rows wait behind one that could not move, so that a later run appends them in the same
    // order as a run without faults.
    if (failed || !MoveMirrorRow(state, run, survivor, version, entry, !there)) return false;
    if (there) continue;
    const QString systemId = FormatWhole(Val(entry.SystemId));
    const QString where = StillInMember(member, systemId);
    const int changed = SameLibrary(entry.ParentLibrary, ConnectedLibraryName(state))
                            ? MoveChainedRow(state, member, survivor, version, systemId, &failed)
                            : RunChange(state, MoveToSurvivorSql(survivor, version, where), &failed);
    CountMoved(state, run, changed);
    if (failed) return false;
  }
  return true;
}

// Moves the member's contents into the survivor; false when a row could not be moved, so that the
// member is kept with what is still filed in it, and nothing is held. Otherwise the member's chain
// stays held in `held` for its removal.
bool MoveContents(SharedState& state, DuplicateMergeRun& run, const DuplicateMember& member,
                  const DuplicateMember& survivor, HeldChains& held) {
  // A row an earlier run moved without putting it in the chain goes at its end before the next.
  KeepChainWhole(state, survivor.Number);
  if (!HoldChains(state, member, survivor, held)) return false;
  // Contents that could not be read would go with the member: it is kept instead.
  bool unread = false;
  const std::vector<ContentEntry> contents = ReadContents(state, member, survivor, &unread);
  bool allMoved = !unread;
  for (const ContentEntry& entry : contents) held.Read.insert(FormatWhole(Val(entry.SystemId)));
  if (allMoved && !contents.empty()) allMoved = MoveEntries(state, run, member, survivor, contents, held);
  held.OnlyLoopLinksLeft = allMoved && held.LoopLinksLeft > 0;
  if (held.LoopLinksLeft > 0) allMoved = false;
  // Given back before the chains are looked at again: their sort takes them itself.
  held.Survivor.reset();
  if (!contents.empty()) KeepChainWhole(state, survivor.Number);
  if (allMoved) return true;
  held.Member.reset();
  // A member kept with what could not be moved keeps a whole chain too.
  KeepChainWhole(state, member.Number);
  return false;
}

// Rows filed into the member since its contents were read while its chain was held: only a filing
// that does not hold the chain (a library without the lock table, another program) puts them there.
// The member then stays, with them, for a later run to move them. True when there are none.
bool NothingFiledSince(SharedState& state, const DuplicateMember& member, const DuplicateMember& survivor,
                       const HeldChains& held) {
  bool unread = false;
  const std::vector<ContentEntry> contents = ReadContents(state, member, survivor, &unread);
  if (unread) return false;
  const bool filed = std::any_of(contents.begin(), contents.end(), [&](const ContentEntry& entry) {
    return !held.Read.contains(FormatWhole(Val(entry.SystemId)));
  });
  if (filed)
    WriteLog(state,
             QStringLiteral("Warning: Item(s) were filed into folder #%1 in library %2 while its items "
                            "were moved")
                 .arg(member.Number, member.ItemLibrary));
  return !filed;
}

bool ProfileGone(SharedState& state, const DuplicateMember& member) {
  bool failed = false;
  const double left = RunCount(
      state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(member.Number),
      &failed);
  return !failed && left == 0;
}

void KeepMember(SharedState& state, DuplicateMergeRun& run, const DuplicateMember& member,
                const QString& why) {
  run.KeptFolders.insert(FolderKey(member.Number, member.ItemLibrary));
  // A library at fault was said once: what it kept from being done is no error of its own.
  if (CommandMetFault(state)) return;
  ++run.ErrorCount;
  WriteLog(state, QStringLiteral("Error: Folder #%1 in library %2 was kept: %3")
                      .arg(member.Number, member.ItemLibrary, why));
  WriteLog(state, DashLine());
}

// Member k (k of 2 or more) into the survivor: its contents move, the survivor is put in name order
// when the user asked for sorting, then the member is removed in its own library and its workspace
// items are noted for repointing. Each step that fails keeps the member, for a later run that finds
// the duplicate again and finishes the job.
class MemberMerge {
 public:
  MemberMerge(SharedState& state, DuplicateMergeRun& run, size_t k)
      : state_(state),
        run_(run),
        member_(run.Members[k]),
        survivor_(run.Members.front()),
        replacement_{member_.Number, member_.ItemLibrary, survivor_.Number, survivor_.Name},
        entryLibrary_(ConnectedLibraryName(state)) {
    WriteLog(state, QStringLiteral("Processing duplicate item #%1 of %2")
                        .arg(QString::number(k + 1), QString::number(run.Members.size())));
    WriteLog(state, DashLine());
  }

  // False when the member was kept.
  // False when the member was kept with an error: the members after it wait for a later run.
  bool Run() {
    if (!MoveContentsIntoSurvivor()) {
      if (held_.OnlyLoopLinksLeft) return KeepForLoops();
      return Keep(QStringLiteral("not all of its items could be moved into folder #") + survivor_.Number);
    }
    if (!PutSurvivorInOrder())
      return Keep(
          QStringLiteral("the items of folder #%1 could not be put in name order").arg(survivor_.Number));
    if (!RepointItems()) return Keep(QStringLiteral("its workspace items could not all be repointed"));
    if (!UnchangedSinceMoves())
      return Keep(QStringLiteral("what it holds changed while its items were moved"));
    const bool gone = RemoveMember();
    RefreshClientViews(state_);
    return gone;
  }

 private:
  bool InMemberLibrary(const std::function<bool()>& step) {
    bool done = false;
    Skippable([&] { done = ConnectLibrary(state_, member_.ItemLibrary) && step(); });
    return done;
  }
  void BackToEntryLibrary() {
    Skippable([&] { ConnectLibrary(state_, entryLibrary_); });
  }

  // The member's chain, held from its moves to its removal, is given back in its library.
  bool Keep(const QString& why) {
    Skippable([&] { held_.Member.reset(); });
    BackToEntryLibrary();
    KeepMember(state_, run_, member_, why);
    return false;
  }

  // A member that holds only links whose move would close a loop keeps them: no error, and it never
  // changes, so the members after it go on.
  bool KeepForLoops() {
    Skippable([&] { held_.Member.reset(); });
    BackToEntryLibrary();
    run_.KeptFolders.insert(FolderKey(member_.Number, member_.ItemLibrary));
    WriteLog(state_,
             QStringLiteral("Folder #%1 in library %2 was kept: it holds %3 link(s) that would close a "
                            "loop of links in folder #%4")
                 .arg(member_.Number, member_.ItemLibrary, QString::number(held_.LoopLinksLeft),
                      survivor_.Number));
    WriteLog(state_, DashLine());
    return true;
  }

  bool MoveContentsIntoSurvivor() {
    return InMemberLibrary([&] { return MoveContents(state_, run_, member_, survivor_, held_); });
  }

  // Before the member goes: the duplicate that brings a stopped run's successor back to this group
  // stays until the survivor's items are in order, so that no stop leaves them out of order for
  // good. The survivor's items live in the survivor's own library.
  bool PutSurvivorInOrder() {
    if (run_.SortAnswer != kSortAfterRemoval) return true;
    bool sorted = false;
    int unsorted = 0;
    Skippable([&] {
      sorted = SortFolders(state_, ValAsInt(survivor_.Number), survivor_.ItemLibrary, 0,
                           SortScope::WholeChain, &unsorted);
    });
    return sorted && unsorted == 0;
  }

  // Before the member goes: a run stopped after its removal must not leave items linking it, and
  // items that could not be repointed keep it, for a later run that finds it again.
  bool RepointItems() {
    if (Val(member_.Number) != 0 && !member_.ItemLibrary.isEmpty() && Val(survivor_.Number) != 0) {
      WriteLog(state_, QStringLiteral(
                           "Folder #%1 in library %2 to be replaced by folder #%3 (%4) in user workspace(s)")
                           .arg(member_.Number, member_.ItemLibrary, survivor_.Number, survivor_.Name));
      WriteLog(state_, DashLine());
    }
    BackToEntryLibrary();
    bool repointed = false;
    Skippable([&] { repointed = RepointWorkspaceItems(state_, run_, replacement_); });
    return repointed;
  }

  bool UnchangedSinceMoves() {
    return InMemberLibrary([&] { return NothingFiledSince(state_, member_, survivor_, held_); });
  }

  // True when the member is gone, by this run or by another workstation first.
  bool RemoveMember() {
    bool removedHere = false;
    bool finished = false;
    Skippable([&] {
      finished = ClearAndRemoveFolder(state_, ValAsInt(member_.Number), member_.ItemLibrary, run_.SortAnswer,
                                      &removedHere);
    });
    Skippable([&] { held_.Member.reset(); });
    // A profile this run deleted is gone, and its removal this run's, whether or not the read that
    // would tell so again succeeds.
    const bool gone = removedHere || InMemberLibrary([&] { return ProfileGone(state_, member_); });
    BackToEntryLibrary();
    if (!gone) {
      KeepMember(state_, run_, member_, QStringLiteral("its removal failed"));
      return false;
    }
    // Rows of its own that stayed are removed by the next run, which finds the folder marked.
    if (!finished) {
      ++run_.ErrorCount;
      WriteLog(state_, QStringLiteral("Error: The removal of folder #%1 in library %2 was not finished")
                           .arg(member_.Number, member_.ItemLibrary));
      WriteLog(state_, DashLine());
    }
    // A member another workstation removed first is its removal, not this run's. A removal calls for
    // another pass as a move does: a member a stopped run had already emptied goes by itself, and the
    // duplicates it left below the survivor are merged by the next pass.
    if (removedHere) {
      ++run_.RemovedCount;
      ++run_.PassRemovedCount;
    }
    if (Val(replacement_.Removed) != 0 && !replacement_.RemovedLibrary.isEmpty() &&
        Val(replacement_.Survivor) != 0)
      run_.Replacements.push_back(replacement_);
    return true;
  }

  SharedState& state_;
  DuplicateMergeRun& run_;
  const DuplicateMember& member_;
  const DuplicateMember& survivor_;
  const WorkspaceReplacement replacement_;
  const QString entryLibrary_;
  HeldChains held_;
};

bool MergeMember(SharedState& state, DuplicateMergeRun& run, size_t k) {
  return MemberMerge(state, run, k).Run();
}

// After a member that was kept, the members still to merge wait for a later run, in this pass and
// the next ones: merged in the order a run without faults takes, they leave the survivor's items in
// the same order.
void PutOffMembers(SharedState& state, DuplicateMergeRun& run, size_t below) {
  for (size_t k = below; k >= 2; --k) {
    const DuplicateMember& member = run.Members[k - 1];
    run.KeptFolders.insert(FolderKey(member.Number, member.ItemLibrary));
    WriteLog(state, QStringLiteral("Folder #%1 in library %2 waits for a later run")
                        .arg(member.Number, member.ItemLibrary));
  }
}

// Sets one of the survivor's names to `wanted`. Rows that already carry it exactly are not counted
// as a change: a pass that only rewrites a name as it was must not call for another pass. A name the
// database refuses (too long for its column) is an error of the run.
void AlignName(SharedState& state, DuplicateMergeRun& run, const QString& column, const QString& table,
               const QString& where, const QString& wanted) {
  const QueryRows read =
      ReadRows(state, QStringLiteral("SELECT %1 FROM [OWNER].%2 WHERE %3").arg(column, table, where), 1);
  const bool aligned = !read.Failed && std::all_of(read.Rows.begin(), read.Rows.end(),
                                                   [&](const QStringList& row) { return row[0] == wanted; });
  if (aligned) return;
  bool failed = false;
  run.PassChangeCount += RunChange(state,
                                   QStringLiteral("UPDATE [OWNER].%1 SET %2 = '%3' WHERE %4")
                                       .arg(table, column, FixSQLText(wanted), where),
                                   &failed);
  if (!failed) return;
  ++run.ErrorCount;
  WriteLog(state, QStringLiteral("Error: Unable to set the %1 of item #%2 to \"%3\"")
                      .arg(column, run.Members.front().Number, wanted));
  WriteLog(state, DashLine());
}

void FinishSurvivor(SharedState& state, DuplicateMergeRun& run, const DuplicateGroupEntry& entry) {
  const DuplicateMember& survivor = run.Members.front();
  WriteLog(state, QStringLiteral("Document #%1 is last of the duplicates named %2")
                      .arg(survivor.Number, InQuotes(entry.GroupName)));
  WriteLog(state, DashLine());
  if (survivor.Kind == QLatin1String("P") && Val(survivor.ParentNumber) != 0) {
    WriteLog(state, QStringLiteral("Setting Folder_Item DisplayName to match Profile DocName for item #") +
                        survivor.Number);
    WriteLog(state, DashLine());
    AlignName(state, run, QStringLiteral("DISPLAYNAME"), QStringLiteral("FOLDER_ITEM"),
              QStringLiteral("DOCNUMBER = %1 AND PARENT = %2 AND PARENT_LIBRARY = %3 AND LIBRARY = %4")
                  .arg(survivor.Number, survivor.ParentNumber, RemoteLibraryIdSql(survivor.ParentLibrary),
                       RemoteLibraryIdSql(survivor.ItemLibrary)),
              StoredSqlText(survivor.Name));
  } else if (survivor.Kind == QLatin1String("I")) {
    WriteLog(state, QStringLiteral("Setting Profile DocName to match Folder_Item DisplayName for item #") +
                        survivor.Number);
    WriteLog(state, DashLine());
    AlignName(state, run, QStringLiteral("DOCNAME"), QStringLiteral("PROFILE"),
              QStringLiteral("DOCNUMBER = ") + survivor.Number, StoredSqlText(survivor.Name));
  }
  // The survivor's items live in the survivor's own library.
  if (run.SortAnswer == kSortAfterRemoval)
    SortFolders(state, ValAsInt(survivor.Number), survivor.ItemLibrary, 0);
}

void MergeGroup(SharedState& state, DuplicateMergeRun& run, const DuplicateGroupEntry& entry) {
  const size_t n = run.Members.size();
  WriteLog(state, QStringLiteral("Processing %1 occurence(s) of folder containing %2")
                      .arg(QString::number(n), InQuotes(GroupPattern(state, entry.GroupName))));
  WriteLog(state, DashLine());
  SetLabel(state, "LabelAddedDocs", FormatWhole(static_cast<double>(n)));
  SetLabel(state, "LabelAddedFolders", QStringLiteral("0"));
  for (size_t k = n; k >= 1; --k) {
    if (state.Run.CancelFlag) break;
    const DuplicateMember& member = run.Members[k - 1];
    RunCountedStep(
        state, run.ErrorCount,
        QStringLiteral("folder #%1 in library %2 was merged").arg(member.Number, member.ItemLibrary), [&] {
          if (k < 2) {
            FinishSurvivor(state, run, entry);
            return;
          }
          if (!MergeMember(state, run, k - 1)) {
            PutOffMembers(state, run, k - 1);
            k = 2;
          }
        });
    SetLabel(state, "LabelAddedFolders", FormatWhole(static_cast<double>(k)));
  }
  SetLabel(state, "LabelAddedDocs", QString());
  SetLabel(state, "LabelAddedFolders", QString());
  WriteLog(state, DashLine());
}

}  // namespace

void MergeGroups(SharedState& state, DuplicateMergeRun& run) {
  ShowStatus(state,
             QStringLiteral("Processing %1 root item(s) and %2 duplicate folder(s) with a grand total of %3 "
                            "duplicate folder name(s) in library %4")
                 .arg(QString::number(run.RootMemberTotal), QString::number(run.ItemMemberTotal),
                      QString::number(run.ItemGroupCount), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  const size_t count = run.Groups.size();
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(count)));
  for (size_t i = count; i >= 1; --i) {
    if (state.Run.CancelFlag) break;
    const DuplicateGroupEntry entry = run.Groups[i - 1];
    Skippable([&] {
      if (entry.GroupName.isEmpty()) return;
      if (Val(entry.MemberCount) != 0 && Val(entry.ParentNumber) != 0) {
        WriteLog(state,
                 QStringLiteral(
                     "Item %1 in library %2 is duplicated %3 time(s) in parent #%4 in parent library %5")
                     .arg(InQuotes(entry.GroupName), entry.ItemLibrary, FormatWhole(Val(entry.MemberCount)),
                          entry.ParentNumber, entry.ParentLibrary));
        WriteLog(state, DashLine());
      }
      CollectMembers(state, run, entry);
      if (run.Members.size() >= 2) MergeGroup(state, run, entry);
    });
    if (state.Run.CancelFlag) break;
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(count - i + 1)));
  }
}

}  // namespace amb
