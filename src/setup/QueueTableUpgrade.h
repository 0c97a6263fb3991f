#pragma once
// Brings the connected library's queue table up to the current layout: the optional columns
// TABLE_NAME, MACHINE_NAME, LOCK_TIME and LAST_UPDATE are added where the table lacks them, and each
// one the table has is registered anew in DOCSCOLUMN (its prompt is its name); the
// lock-order indexes, the activity index, the folder-creation lock table and the order-check table
// are made where they are missing.
#include <QString>

namespace amb {

struct SharedState;

// True when all four columns are in the table and each has its one DOCSCOLUMN row. A column the
// table still lacks (its ALTER failed) loses its row; a column for which no key could be had, or
// whose earlier row could not be deleted, keeps the row it had.
bool AddFolderColumns(SharedState& state);

// Makes the folder-creation lock table and the table of where large folders' order checks go on,
// with their unique keys and grants, in the connected library, each part where it is missing; true
// when all of it is in place.
bool AddFolderTables(SharedState& state);

}  // namespace amb
