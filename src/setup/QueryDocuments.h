#pragma once
// "Add &Query documents to queue": the documents the user picks in the DM document picker that belong
// to a chosen library and are not folders are queued, those already queued left out, and the
// command reports how many it added and how many picks it passed over.
#include <QString>

#include "common/sql/NumberLists.h"

namespace amb {

struct SharedState;

// The handler of "MNAmbrellisAddQueryDocuments".
void MNAmbrellisAddQueryDocuments_Click(SharedState& state);

}  // namespace amb
