#pragma once
// The lock under which a workstation changes the order of one folder's items (a workspace profile's
// too): the platform's add of an item and the sort that follows it, a sort of the folder's chain, a
// link taken out of it. Filing, the workspace step and the folder and workspace tools share it. Each
// of these reads a neighbour's NEXT and writes a link on what it read; two workstations doing so on
// one folder at once leave items that the chain no longer reaches. The lock is a row of the
// folder-lock table under the folder's number negated (no creation's parent is below 0) and its
// library, taken and given back as a folder creation's is, so the database lets one workstation at
// a time hold a folder's chain, and a creation of a folder under it never meets it.
#include <QString>

#include "common/sql/FolderCreationLock.h"

namespace amb {

struct SharedState;

// The key name under which a folder's chain is held.
inline const QString kChainLockName = QStringLiteral("ITEM ORDER");

class FolderChainLock {
 public:
  // Folder `folder` of `library`; the lock row is written in `library`, which must be connected
  // when Take is called.
  FolderChainLock(SharedState& state, int folder, const QString& library);
  ~FolderChainLock() { lock_.Release(); }
  FolderChainLock(const FolderChainLock&) = delete;
  FolderChainLock& operator=(const FolderChainLock&) = delete;

  // Takes the lock, waiting while another workstation holds it.
  FolderLockOutcome Take() { return lock_.Take(); }
  // Gives a held lock back, in the library it was taken in (which is left connected).
  void Release() { lock_.Release(); }

  // The workstation that held the chain when Take last found it taken.
  const QString& Holder() const { return lock_.Holder(); }

  // The log line of a change left undone because Take found the chain held for too long; `outcome`
  // tells what becomes of the change.
  QString StillHeldWarning(const QString& outcome) const;

 private:
  FolderCreationLock lock_;
  int folder_;
  QString library_;
};

}  // namespace amb
