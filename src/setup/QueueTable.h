#pragma once
// The queue table NEEDS_FOLDERING: one row per item waiting to be filed, a document profile or a
// folder item. The triggers and the feeding commands put rows in; each workstation locks, handles
// and gives back only the rows that carry its own name or none.
//
// Locking protocol: a row is free when STATUS is 0 (or NULL) and LOCKED_BY is '' or NULL. A
// workstation takes a row by writing its MachineName into LOCKED_BY together with STATUS -1 (the
// run loop) or 8 (a retroactive claim), and gives it back with STATUS 0 and LOCKED_BY '' (and
// LOCK_TIME NULL, MACHINE_NAME '' where those columns exist).
#include <QString>
#include <QVariant>
#include <vector>

#include "common/library/QueueTableNames.h"
#include "setup/SystemTables.h"

namespace amb {

// A row of the queue table as the whole system reads it. PARENT, LIBRARY and PARENT_LIBRARY are
// carried by the table but nobody writes them.
struct QueueRow {
  int Sid = 0;        // PROFILE.DOCNUMBER or FOLDER_ITEM.SYSTEM_ID
  QString TableName;  // 'PROFILE', 'FOLDER_ITEM' or empty
  int Status = kQueueWaiting;
  QString LockedBy;     // MachineName of the holder, empty when free
  QVariant LockTime;    // when the run loop locked it; null when free
  QString MachineName;  // always empty
  int RetryCount = 0;
  int DocStatus = 0;    // the profile's STATUS as the queuing statement read it
  QVariant LastUpdate;  // when a trigger queued it (only after the queue-table upgrade)
};

// The columns set-up creates, in creation order, with their pieces of the create statements and
// their data-dictionary rows.
const std::vector<SystemColumn>& QueueTableColumns();
// The order in which set-up writes their DOCSCOLUMN rows (and draws their keys).
const std::vector<QString>& QueueDictionaryOrder();

}  // namespace amb
