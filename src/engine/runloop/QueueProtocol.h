#pragma once
// The statements by which a workstation works the queue table NEEDS_FOLDERING of the connected
// library beside other workstations: clean-ups, the work check, the release of its own stale locks,
// the duplicate count, locking one batch to its name, reading that batch back, checking a row's
// holder just before it is handed on, and releasing what is left of the batch. A workstation only
// ever takes free rows or rows that carry its own name, and only hands on rows that carry its name.
#include <QString>
#include <utility>
#include <vector>

#include "common/library/QueueItem.h"

namespace amb {

struct SharedState;

// Once per library and program run: removes free rows of transferred documents, types untyped rows
// of fileable documents as 'PROFILE' and, with folder items processed (and not for the client that
// keeps them its own way), removes free folder-item rows whose item the trigger no longer marks.
void RemoveTransferredItems(SharedState& state, const QString& library, bool processFolderItems);

// Every pass, for the client library only: drops folder-item rows its clean-up does not want.
void CleanUpClientFolderItems(SharedState& state);

// Rows free or held by this workstation (documents only unless folder items are processed).
int CountWaitingWork(SharedState& state, bool processFolderItems);

// Every row that no other workstation holds is waiting again, this workstation's leftovers from an
// interrupted batch and the pipeline's claims included.
void ReleaseStaleLocks(SharedState& state);

// The number of SIDs queued more than once.
int CountDuplicateItems(SharedState& state);

struct BatchOptions {
  bool FolderItems = false;  // folder-item rows are taken too
  bool Descending = false;   // "Process Descending"
  int BatchSize = 0;         // at most this many items; 0 or less takes every waiting row
};

// Locks one batch of waiting rows to this workstation in one statement; the rows locked. A failing
// lock is always logged, whatever the logging level, since it stops all queue work of the station.
int LockBatch(SharedState& state, const BatchOptions& options);

// The distinct items (SIDs) this workstation holds in its batch.
int CountLockedItems(SharedState& state);

// The batch as read back: this workstation's items in the order they are handed on, and what the
// read passed over.
struct LockedRows {
  std::vector<QueueItem> Taken;
  int Read = 0;                                  // the rows read, taken or passed over
  std::vector<std::pair<int, QString>> Skipped;  // rows read that another holder holds: SID, holder
};

// The rows locked to this workstation, folder items before documents, each by SID in the chosen
// direction (by SID, all documents, when the queue lacks its TABLE_NAME column): a row with SID 0
// is passed over, a row held by another workstation noted as skipped. Read in pages, so that no
// more than a page of the batch's rows is held as the platform gives them, whatever the batch's
// size; `expected`, the rows locked, sizes the batch at once. A page that fails fails the read:
// nothing is taken.
LockedRows ReadLockedRows(SharedState& state, bool descending, int expected = 0);

// Logs each row the read passed over because another workstation holds it.
void LogSkippedRows(SharedState& state, const LockedRows& rows);

// Logs a warning when this workstation's name had to be shortened to fit the queue's columns; true
// when it was. The run asks once per run.
bool WarnWhenStationNameShortened(SharedState& state);

enum class RowOwner { ThisStation, OtherStation, NoOne, Gone };
struct OwnerCheck {
  RowOwner Owner = RowOwner::Gone;
  QString Holder;
};
// Who holds the item's row now. Only a row locked to this workstation in a batch (STATUS -1) is
// this workstation's; a free row (one a trigger queued again meanwhile) is no one's and waits for a
// later batch.
OwnerCheck CheckRowOwner(SharedState& state, const QueueItem& item);

struct FolderItemRow {
  int Docnumber = 0;
  int Parent = 0;
  QString ParentLibrary;
  QString ItemLibrary;
  QString HasProps;
};
// The folder item a folder-item row stands for, with its own and its parent's library names.
FolderItemRow ReadFolderItem(SharedState& state, int sid);

// How often a batch that runs long stamps its locks anew: the pending rows window releases the rows
// of a workstation none of whose locks is younger than half a day.
constexpr int kLockRefreshSeconds = 3600;

// The rows this workstation holds in its batch carry the database's time again (where the queue
// has LOCK_TIME), so that a long batch still shows as live.
void RefreshBatchLocks(SharedState& state);

// Rows this workstation still holds are waiting again, counted among the rows the run left queued.
void ReleaseBatch(SharedState& state);

}  // namespace amb
