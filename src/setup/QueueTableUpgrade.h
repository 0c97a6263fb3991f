#pragma once
// Brings the connected library's queue table up to the current layout: the optional columns
// TABLE_NAME, MACHINE_NAME, LOCK_TIME and LAST_UPDATE are added where the table lacks them, and each
// one the table has is registered anew in DOCSCOLUMN (its prompt is its name); what the program adds
// beside them (LibraryAdditions.h) is made where it is missing.
#include <QString>
#include <QStringList>

namespace amb {

struct SharedState;

// True when all four columns are in the table and each has its one DOCSCOLUMN row. A column the
// table still lacks (its ALTER failed) loses its row; a column for which no key could be had, or
// whose earlier row could not be deleted, keeps the row it had. An addition that cannot be made is a
// warning and leaves the result as the columns give it.
bool AddFolderColumns(SharedState& state);

// The names of those columns, which a queue table made by an earlier version lacks.
QStringList LaterQueueColumns();

}  // namespace amb
