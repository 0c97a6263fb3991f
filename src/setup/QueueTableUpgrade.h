#pragma once
// Brings the connected library's queue table up to the current layout: the optional columns
// TABLE_NAME, MACHINE_NAME, LOCK_TIME and LAST_UPDATE are added where the data dictionary does not
// know them, and all four are registered anew in DOCSCOLUMN (their prompt is their name); the
// lock-order index and the folder-creation lock table are made where they are missing.
#include <QString>

namespace amb {

struct SharedState;

// True when every one of the four DOCSCOLUMN rows was written; a column for which no key could be
// had keeps the row it had. Whether a column could be added to
// the table plays no part: a column the table already has makes its ALTER TABLE fail, and that
// failure is only logged.
bool AddFolderColumns(SharedState& state);

// Makes the folder-creation lock table, with its unique key and grants, in the connected library
// when it is not there yet.
void AddFolderLockTable(SharedState& state);

}  // namespace amb
