#include "filing/FolderChainLock.h"

#include "common/EventLoopWait.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueItem.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "filing/FilingSteps.h"

namespace amb {

namespace {

// A chain is held for the seconds of one add or one sort; a row this old was left by a workstation
// that stopped.
constexpr int kAbandonedMinutes = 5;
// How long a workstation waits for another one's before it leaves the folder for a later pass.
constexpr qint64 kLongestWaitMs = 15000;
constexpr int kPollMs = 100;
// The wait also ends after as many polls as fit in it, whatever the clock says.
constexpr int kMostPolls = kLongestWaitMs / kPollMs;

}  // namespace

FolderChainLock::FolderChainLock(SharedState& state, int folder, const QString& library)
    : state_(state),
      folder_(folder),
      library_(library),
      libraryKey_(FixSQLText(Trim(library).toUpper())),
      owner_(FolderLockOwner(StationName(state))) {}

FolderChainLock::~FolderChainLock() {
  Release();
}

QString FolderChainLock::KeyCondition() const {
  return QStringLiteral(
             "PARENT_LIBRARY = '%1' AND PARENT = %2 AND FOLDER_LIBRARY = '%1' AND FOLDER_NAME = '%3'")
      .arg(libraryKey_, QString::number(-folder_), FixSQLText(kChainLockName));
}

bool FolderChainLock::Insert() {
  RunSQL(state_,
         QStringLiteral("INSERT INTO [OWNER].%1 (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, FOLDER_NAME, "
                        "LOCKED_BY, LOCK_TIME) VALUES ('%2', %3, '%2', '%4', '%5', GETUTCDATE())")
             .arg(kFolderLockTable, libraryKey_, QString::number(-folder_), FixSQLText(kChainLockName),
                  FixSQLText(owner_)));
  const bool inserted =
      !SqlFailed(state_) && state_.Session.SQLObject && state_.Session.SQLObject->RowsAffected() == 1;
  ReleaseSqlResults(state_);
  return inserted;
}

// False when the table could not be read.
bool FolderChainLock::ReadHolder(bool* found) {
  RunSQL(state_,
         QStringLiteral("SELECT LOCKED_BY FROM [OWNER].%1 WHERE %2").arg(kFolderLockTable, KeyCondition()));
  const bool read = !SqlFailed(state_);
  *found = read && state_.Session.SQLObject->RowCount() > 0;
  if (*found) holder_ = Trim(SqlValue(state_));
  ReleaseSqlResults(state_);
  return read;
}

// The database's own clock judges the row's age, so the workstations' clocks play no part.
bool FolderChainLock::RemoveAbandoned() {
  RunSQL(state_,
         QStringLiteral("DELETE FROM [OWNER].%1 WHERE %2 AND (LOCK_TIME < GETUTCDATE() - %3.0 / 1440 "
                        "OR LOCKED_BY = '%4')")
             .arg(kFolderLockTable, KeyCondition(), QString::number(kAbandonedMinutes), FixSQLText(owner_)));
  const bool removed =
      !SqlFailed(state_) && state_.Session.SQLObject && state_.Session.SQLObject->RowsAffected() > 0;
  ReleaseSqlResults(state_);
  if (removed)
    LogWithDash(state_,
                QStringLiteral("Warning: Taking over the lock that %1 left on the items of folder #%2 "
                               "in library %3")
                    .arg(holder_, QString::number(folder_), library_));
  return removed;
}

ChainLockOutcome FolderChainLock::Take() {
  // A library set up before the table existed answers every statement on it with an error.
  if (!CheckForTable(state_, kFolderLockTable)) return ChainLockOutcome::NoLockTable;
  const QDateTime start = state_.Now();
  bool waitLogged = false;
  bool retriedAtOnce = false;
  int polls = 0;
  while (!Insert()) {
    bool found = false;
    if (!ReadHolder(&found) && !CheckForTable(state_, kFolderLockTable)) return ChainLockOutcome::NoLockTable;
    if (found && RemoveAbandoned()) continue;
    if (start.msecsTo(state_.Now()) >= kLongestWaitMs || polls >= kMostPolls) return ChainLockOutcome::Busy;
    if (found && !waitLogged) {
      LogWithDash(state_, QStringLiteral("Waiting for %1 to finish changing the items of folder #%2 in "
                                         "library %3")
                              .arg(holder_, QString::number(folder_), library_));
      waitLogged = true;
    }
    // A chain given back between the insert and the read is tried again at once, but only once.
    if (!found && !retriedAtOnce) {
      retriedAtOnce = true;
      continue;
    }
    WaitInEventLoop(kPollMs);
    ++polls;
  }
  held_ = true;
  return ChainLockOutcome::Held;
}

void FolderChainLock::Release() {
  if (!held_) return;
  held_ = false;
  if (!SameLibrary(ConnectedLibraryName(state_), library_) && !ConnectLibrary(state_, library_)) return;
  RunAndRelease(state_, QStringLiteral("DELETE FROM [OWNER].%1 WHERE %2 AND LOCKED_BY = '%3'")
                            .arg(kFolderLockTable, KeyCondition(), FixSQLText(owner_)));
}

}  // namespace amb
