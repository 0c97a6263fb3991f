#pragma once
// The table of folder-creation locks: one row while a workstation checks for and creates one folder,
// keyed by the folder's place (the parent's library and number, the folder's library and its name
// in upper case) under a unique index, so that the database lets one workstation at a time hold a
// key. Set-up and the queue-table upgrade make it beside the queue table.
#include <QString>
#include <QStringList>

#include "common/sql/OwnTables.h"

namespace amb {

struct SharedState;

inline const QString kFolderLockTable = QStringLiteral("TREL_FOLDER_LOCK");

// The holder a workstation writes into its rows: its name as the queue writes it, so that two hosts
// whose long names share their beginning never take each other's place. Oracle stores an empty text
// as NULL, which no comparison finds again: a workstation always has a name.
inline QString FolderLockOwner(const QString& stationName) {
  return stationName.isEmpty() ? QStringLiteral("(unnamed)") : stationName;
}

// The create statement and its unique index, in the engine's forms.
QStringList FolderLockTableStatements(int engine);

// The table as its create statement makes it.
OwnTableShape FolderLockTableShape(int engine);

// Whether the connected library's table of the name is the program's own with its own unique key,
// asked once a run and library where it is: a table of the name that another made, or one whose key's
// name another's index holds, is never written, and creations go on without their locks, as in a
// library that lacks the table.
bool FolderLockTableOurs(SharedState& state);

// The connected library's table is asked for again: a set-up made it, or a removal dropped it.
void ForgetFolderLockTable(SharedState& state);

// Deletes the locks this workstation still holds in the connected library, only those of folder name
// `name` when one is given: a run stopped while it held one could not give it back, and other
// workstations would wait for it.
void ReleaseLeftFolderLocks(SharedState& state, const QString& name = QString());

}  // namespace amb
