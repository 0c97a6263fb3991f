#pragma once
// Taking FOLDER_ITEM rows out of their folders' chains before they are deleted or moved by SQL, and
// putting a moved row at the end of its new folder's chain, so that every folder keeps one first row
// and no NEXT pointing at a row that is gone or elsewhere.
#include <QString>
#include <QStringList>

namespace amb {

struct SharedState;

// In the connected library, every row that matches `condition` (an SQL condition on FOLDER_ITEM
// without alias) and lies in a chain of this library (its parent folder lives here) hands its
// place on: its predecessor takes its NEXT, and the row after a first row becomes first. The rows
// themselves are left for the caller to delete, which it must not do when this returns false (a
// row's place could not be read or handed on: its chain still runs through it). The caller holds
// the chains of the folders the rows lie in (FolderChainLock), or RemoveFromChains is used.
bool UnlinkFromChains(SharedState& state, const QString& condition);

// What RemoveFromChains left undone.
struct ChainRemoval {
  // The folders whose chain another workstation held for longer than is waited: their rows stay,
  // every one in its place.
  QStringList HeldFolders;
  // A statement failed: the folder's rows are left for a later run where the unlink failed.
  bool Failed = false;
  bool Done() const { return HeldFolders.isEmpty() && !Failed; }
};

// In the connected library, every row that matches `condition` (as above) is deleted. The rows of
// each folder whose chain lies in this library hand their places on and go while this workstation
// holds that folder's chain, so that no other workstation adds, sorts or unlinks in between; a
// row whose unlink failed is not deleted. Rows in no chain of this library simply go.
ChainRemoval RemoveFromChains(SharedState& state, const QString& condition);

// In the connected library, row `systemId`, filed under `folder`, leaves that folder's chain and
// becomes the last of the chain of `parent` (of `parentLibrary`, in version `version`), all in one
// statement, so that a failure or a stop anywhere leaves both chains whole. 1 when it moved; 0 when
// the row is not under `folder` any more (another workstation moved it) or `failed` was set (a
// statement failed, or `parent`'s chain has no single end).
int MoveToChainEnd(SharedState& state, const QString& systemId, const QString& folder, const QString& parent,
                   int version, const QString& parentLibrary, bool* failed);

// In the connected library, row `systemId`, already filed under `parent` of this library with NEXT 0
// and ISFIRST 'N', becomes the last of that folder's chain (its first when it is alone there).
// False when a statement failed: the row is then left out of the chain, for FinishAppends.
bool AppendToChain(SharedState& state, const QString& parent, const QString& systemId);

// In the connected library: true when the rows filed under `parent` of this library form one chain
// from one first row through every row once; also true when the rows could not be read.
bool ChainIsWhole(SharedState& state, const QString& parent);

// In the connected library: the rows under `parent` that a move stopped between its two writes
// left at the end of no chain (NEXT 0, not first, pointed at by none) are put at the end of the
// folder's whole chain, in the order of their SYSTEM_IDs, as the move would have put them. False
// when the chain is broken otherwise, or a statement failed.
bool FinishAppends(SharedState& state, const QString& parent);

}  // namespace amb
