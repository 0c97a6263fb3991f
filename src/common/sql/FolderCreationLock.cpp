#include "common/sql/FolderCreationLock.h"

#include "common/EventLoopWait.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/QueueItem.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "platform/dm/EngineText.h"

namespace amb {

namespace {

// A creation holds its place for seconds; a row this old was left by a workstation that stopped.
constexpr int kAbandonedMinutes = 5;
// How long a creation waits for another workstation's before its document is left for a later pass.
constexpr qint64 kLongestWaitMs = 15000;
constexpr int kPollMs = 250;
// The wait also ends after as many polls as fit in it, whatever the clock says.
constexpr int kMostPolls = kLongestWaitMs / kPollMs;
constexpr int kNameLength = 128;

QString OwnerName(const SharedState& state) {
  return FolderLockOwner(StationName(state));
}

// A key text as it is stored: trimmed, in upper case as the engine makes it (no longer than the text,
// so that a name cut to the column's width fits it), as an SQL literal's inside.
QString KeyText(const QString& text) {
  return FixSQLText(dm::EngineUpper(Trim(text)));
}

}  // namespace

FolderCreationLock::FolderCreationLock(SharedState& state, FolderPlace place, LockedWork work)
    : state_(state),
      place_(std::move(place)),
      work_(work),
      owner_(OwnerName(state)),
      parentLibraryKey_(KeyText(place_.ParentLibrary)),
      folderLibraryKey_(KeyText(place_.FolderLibrary)),
      nameKey_(KeyText(dm::LeftInColumn(place_.Name, kNameLength, ColumnUnitsOf(state)))) {}

QString FolderCreationLock::KeyCondition() const {
  return QStringLiteral(
             "PARENT_LIBRARY = '%1' AND PARENT = %2 AND FOLDER_LIBRARY = '%3' AND FOLDER_NAME = '%4'")
      .arg(parentLibraryKey_, QString::number(place_.Parent), folderLibraryKey_, nameKey_);
}

// A row that any creation would take over: older than a creation lasts, or left under this
// workstation's own name by a run that was ended. Such a row holds no creation at work.
QString FolderCreationLock::AbandonedCondition() const {
  return QStringLiteral("(LOCK_TIME < GETUTCDATE() - %1.0 / 1440 OR LOCKED_BY = '%2')")
      .arg(QString::number(kAbandonedMinutes), FixSQLText(owner_));
}

QString FolderCreationLock::NameHeldElsewhereSql() const {
  return QStringLiteral("EXISTS (SELECT 1 FROM [OWNER].%1 WHERE FOLDER_NAME = '%2' AND NOT (%3) AND NOT %4)")
      .arg(kFolderLockTable, nameKey_, KeyCondition(), AbandonedCondition());
}

bool FolderCreationLock::Insert(HeldRefusal& refusal) {
  RunContestedSQL(
      state_,
      QStringLiteral(
          "INSERT INTO [OWNER].%1 (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, FOLDER_NAME, LOCKED_BY, LOCK_TIME) "
          "VALUES ('%2', %3, '%4', '%5', '%6', GETUTCDATE())")
          .arg(kFolderLockTable, parentLibraryKey_, QString::number(place_.Parent), folderLibraryKey_,
               nameKey_, FixSQLText(owner_)),
      refusal);
  const bool inserted =
      !SqlFailed(state_) && state_.Session.SQLObject && state_.Session.SQLObject->RowsAffected() == 1;
  ReleaseSqlResults(state_);
  return inserted;
}

// False when the table could not be read.
bool FolderCreationLock::ReadHolder(bool* found) {
  RunSQL(state_,
         QStringLiteral("SELECT LOCKED_BY FROM [OWNER].%1 WHERE %2").arg(kFolderLockTable, KeyCondition()));
  const bool read = !SqlFailed(state_);
  *found = read && state_.Session.SQLObject->RowCount() > 0;
  if (*found) holder_ = Trim(SqlValue(state_));
  ReleaseSqlResults(state_);
  return read;
}

bool FolderCreationLock::HeldHere() const {
  return holder_.compare(Trim(owner_), Qt::CaseInsensitive) == 0;
}

QString FolderCreationLock::Subject() const {
  if (work_ == LockedWork::Chain) return QStringLiteral("the items of folder #%1").arg(-place_.Parent);
  return QStringLiteral("folder %1 under parent #%2")
      .arg(InQuotes(place_.Name), QString::number(place_.Parent));
}

QString FolderCreationLock::HeldBy() const {
  return QStringLiteral("%1 held the lock on %2")
      .arg(holder_.isEmpty() ? QStringLiteral("another workstation") : holder_, Subject());
}

// The database's own clock judges the row's age, so the workstations' clocks play no part.
bool FolderCreationLock::RemoveAbandoned() {
  RunSQL(state_, QStringLiteral("DELETE FROM [OWNER].%1 WHERE %2 AND %3")
                     .arg(kFolderLockTable, KeyCondition(), AbandonedCondition()));
  const bool removed =
      !SqlFailed(state_) && state_.Session.SQLObject && state_.Session.SQLObject->RowsAffected() > 0;
  ReleaseSqlResults(state_);
  if (removed)
    LogWithDash(state_, QStringLiteral("Warning: Taking over the lock that %1 left on %2 in library %3")
                            .arg(holder_, Subject(), library_));
  return removed;
}

// The table is asked for once a run and library: tables are not dropped under a running library,
// and one that was is found out by the refused insert that follows.
bool FolderCreationLock::LockTableKnown() {
  const LibraryCacheEntry* entry = CurrentCacheEntry(state_);
  return entry && (*entry)[cache::FolderLockTable] == QLatin1String("-1");
}

void FolderCreationLock::RememberLockTable(bool present) {
  if (LibraryCacheEntry* entry = CurrentCacheEntry(state_))
    (*entry)[cache::FolderLockTable] = present ? QStringLiteral("-1") : QString();
}

// A refused insert that found the holder is the refusal the lock is made of; one that found none is judged
// by the insert tried again at once, and is unexpected once that was tried.
void FolderCreationLock::JudgeRefusal(bool found, bool retriedAtOnce, HeldRefusal& unexplained,
                                      HeldRefusal& refusal) {
  if (found) {
    // Another station's row holds the place: the refusal the lock is made of.
    SettleExpectedRefusal(state_, unexplained, HeldBy());
    SettleExpectedRefusal(state_, refusal, HeldBy());
  } else if (!retriedAtOnce) {
    unexplained = refusal;
    refusal.Held = false;
  } else {
    SettleUnexpectedRefusal(state_, unexplained);
    SettleUnexpectedRefusal(state_, refusal);
  }
}

void FolderCreationLock::LogWaiting() {
  const QString waitFor =
      work_ == LockedWork::Chain ? QStringLiteral("changing") : QStringLiteral("creating");
  LogWithDash(state_, QStringLiteral("Waiting for %1 to finish %2 %3 in library %4")
                          .arg(holder_, waitFor, Subject(), library_));
}

FolderLockOutcome FolderCreationLock::Take() {
  library_ = ConnectedLibraryName(state_);
  // A library set up before the table existed answers every statement on it with an error.
  if (!LockTableKnown() && !FolderLockTableOurs(state_)) return FolderLockOutcome::NoLockTable;
  RememberLockTable(true);
  const QDateTime start = state_.Moment();
  bool waitLogged = false;
  bool retriedAtOnce = false;
  bool everFound = false;
  int polls = 0;
  // A refused insert that found no holder, judged by the insert tried again at once.
  HeldRefusal unexplained;
  // Waited long enough, or stopped: refused all along with no holder to be found, the inserts failed
  // and no workstation held it.
  const auto leaveForLater = [&] {
    SettleUnexpectedRefusal(state_, unexplained);
    return everFound ? FolderLockOutcome::Busy : FolderLockOutcome::Failed;
  };
  for (HeldRefusal refusal; !Insert(refusal);) {
    // A library no statement gets past frees no place by waiting: the work is left for later.
    if (ConnectedLibraryFaulted(state_)) {
      SettleUnexpectedRefusal(state_, unexplained);
      SettleUnexpectedRefusal(state_, refusal);
      return FolderLockOutcome::Failed;
    }
    bool found = false;
    if (!ReadHolder(&found) && !CheckForTable(state_, kFolderLockTable)) {
      RememberLockTable(false);
      SettleUnexpectedRefusal(state_, unexplained);
      SettleUnexpectedRefusal(state_, refusal);
      return FolderLockOutcome::NoLockTable;
    }
    JudgeRefusal(found, retriedAtOnce, unexplained, refusal);
    everFound = everFound || found;
    if (found && RemoveAbandoned()) continue;
    // This workstation's own row that could not be removed is given back by nobody else: waiting
    // for it would wait for itself.
    if (found && HeldHere()) {
      SettleUnexpectedRefusal(state_, unexplained);
      return ConnectedLibraryFaulted(state_) ? FolderLockOutcome::Failed : FolderLockOutcome::Busy;
    }
    if (start.msecsTo(state_.Moment()) >= kLongestWaitMs || polls >= kMostPolls) return leaveForLater();
    if (found && !waitLogged) {
      LogWaiting();
      waitLogged = true;
    }
    // A place given back between the insert and the read is tried again at once, but only once.
    if (!found && !retriedAtOnce) {
      retriedAtOnce = true;
      continue;
    }
    // A stop, Esc or Exit ends the wait at once: the work waits for a later pass.
    if (!WaitUnlessCancelled(state_, kPollMs)) return leaveForLater();
    ++polls;
  }
  // Refused, and taken when tried again: the holder gave the place back in between.
  SettleExpectedRefusal(state_, unexplained, HeldBy());
  held_ = true;
  return FolderLockOutcome::Held;
}

void FolderCreationLock::Release() {
  if (!held_) return;
  held_ = false;
  if (!SameLibrary(ConnectedLibraryName(state_), library_) && !ConnectLibrary(state_, library_)) return;
  RunAndRelease(state_, QStringLiteral("DELETE FROM [OWNER].%1 WHERE %2 AND LOCKED_BY = '%3'")
                            .arg(kFolderLockTable, KeyCondition(), FixSQLText(owner_)));
}

}  // namespace amb
