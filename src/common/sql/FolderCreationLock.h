#pragma once
// The lock under which a workstation looks for a folder once more and creates it, so that two
// workstations never both find the folder missing and each make one of their own. The lock is a
// row of the library's folder-creation lock table, whose unique key is the folder's place; the
// database refuses a second row for a place, so one workstation at a time holds it. The row is
// deleted when the creation ends. A row older than five minutes, or one left under this
// workstation's own name (a run that was ended while it created a folder), is taken over.
#include <QString>

#include "common/sql/SqlRunner.h"

namespace amb {

struct SharedState;

// Where a folder is made: under `Parent` (0 = the top level) of `ParentLibrary`, in `FolderLibrary`.
struct FolderPlace {
  QString ParentLibrary;
  int Parent = 0;
  QString FolderLibrary;
  QString Name;
};

enum class FolderLockOutcome {
  Held,         // this workstation holds the place
  NoLockTable,  // the library has no lock table (not set up or upgraded since): nothing to hold
  Busy,         // another workstation held the place for longer than a creation is waited for
  Failed,       // the library could not be asked (at fault, or its statements failed): said already
};

// Whether the work under the lock may go on (the lock is held, or there is none to hold). Where it
// may not, `sayHeld` tells of the workstation that keeps the lock; a failure was said by its statement
// or by the library's fault, and is not said again, nor blamed on another workstation.
template <typename SayHeld>
bool MayWorkUnderLock(FolderLockOutcome outcome, SayHeld&& sayHeld) {
  if (outcome == FolderLockOutcome::Held || outcome == FolderLockOutcome::NoLockTable) return true;
  if (outcome == FolderLockOutcome::Busy) sayHeld();
  return false;
}

// What a lock row holds: a folder's place while it is created, or a folder's chain of items while
// it is changed (see FolderChainLock.h). Only the log lines tell them apart.
enum class LockedWork { Creation, Chain };

class FolderCreationLock {
 public:
  FolderCreationLock(SharedState& state, FolderPlace place, LockedWork work = LockedWork::Creation);

  // Takes the lock in the connected library, waiting while another workstation holds it.
  FolderLockOutcome Take();
  // Gives a held lock back, in the library it was taken in (which is left connected).
  void Release();

  // The workstation that held the place when Take last found it taken.
  const QString& Holder() const { return holder_; }
  // An SQL condition true while any other place of this folder name is held by a creation at work
  // (a row Take would not take over): a folder of the name saved and not yet filed there is that
  // creation's.
  QString NameHeldElsewhereSql() const;

 private:
  bool Insert(HeldRefusal& refusal);
  // Why a refused insert was the lock's expected outcome.
  QString HeldBy() const;
  bool ReadHolder(bool* found);
  bool LockTableKnown();
  void RememberLockTable(bool present);
  bool RemoveAbandoned();
  void JudgeRefusal(bool found, bool retriedAtOnce, HeldRefusal& unexplained, HeldRefusal& refusal);
  void LogWaiting();
  // Whether the holder found is this workstation itself.
  bool HeldHere() const;
  QString AbandonedCondition() const;
  QString KeyCondition() const;
  // The held thing as the log names it.
  QString Subject() const;

  SharedState& state_;
  FolderPlace place_;
  LockedWork work_;
  QString library_;
  QString owner_;
  // The key's texts as the table keeps them.
  QString parentLibraryKey_;
  QString folderLibraryKey_;
  QString nameKey_;
  QString holder_;
  bool held_ = false;
};

}  // namespace amb
