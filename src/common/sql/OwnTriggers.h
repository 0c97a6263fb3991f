#pragma once
// The queue triggers the program adds to a library, told by the table they are on from a trigger of
// the same name that someone else made: the program's own is on PROFILE or FOLDER_ITEM. Another's is
// never switched, dropped, replaced or shown as the program's.
#include <QString>

#include "common/sql/OwnTables.h"

namespace amb {

struct SharedState;

// The table a queue trigger of the program's is on: PROFILE or FOLDER_ITEM.
QString QueueTriggerTable(const QString& trigger);

// Who made the connected library's trigger of that name, told by its table (the program's is on
// QueueTriggerTable); the table of another's goes to `table`.
TableMaker ProbeTriggerMaker(SharedState& state, const QString& trigger, QString* table = nullptr);

}  // namespace amb
