#pragma once
// What becomes of a queue row once its item was worked: deleted because the item is finished, set
// back to waiting so that it is taken again, or counted as a failed attempt and re-queued or given up
// by the "Retry Count" option. The run calls it after every row, the pipeline for the rows it
// claimed for a retroactive rule.
#include "common/library/QueueItem.h"

namespace amb {

struct SharedState;

// Docnumber: the row's SID (a document number, or a folder item's id with kind FolderItem).
// ReturnCode: the item is finished. RuleNumber: 0 from the run; below 0 lets a claimed row (status 8)
// of this workstation go at once. Only rows this workstation holds (locked to it with STATUS -1, 8
// or 9) are changed; free rows and rows another workstation holds are left alone. Every row changed
// counts in NFRowsCount. Always true.
bool PostToQueue(SharedState& state, int Docnumber, bool ReturnCode, int RuleNumber,
                 QueueItemKind kind = QueueItemKind::Document);

}  // namespace amb
