#pragma once
// The table that keeps where the order check of each large folder goes on: one row per folder, the
// name its next window starts at, so that the filings into it go round its whole chain however few
// documents each run files, and whichever workstation files them. Set-up and the queue-table upgrade
// make it beside the folder-lock table; the row is read and written under the folder's chain lock.
#include <QString>
#include <QStringList>

#include "common/sql/OwnTables.h"

namespace amb {

struct SharedState;

inline const QString kOrderCheckTable = QStringLiteral("TREL_ORDER_CHECK");

// The create statement and its unique index on the folder, in the engine's forms.
QStringList OrderCheckTableStatements(int engine);

// The table as its create statement makes it.
OwnTableShape OrderCheckTableShape(int engine);

// Whether the connected library's table of the name is the program's own, asked once a run and library:
// a table of the name that another made is never written, and the run keeps the order checks' places
// itself, as in a library that lacks the table.
bool OrderCheckTableOurs(SharedState& state);

// The connected library's order check asks for the table again: a set-up made it, or a removal
// dropped it.
void ForgetOrderCheckTable(SharedState& state);

}  // namespace amb
