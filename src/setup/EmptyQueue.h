#pragma once
// "&Remove all documents from queue": empties the queue table of a chosen library as far as this
// workstation may: every free row and every row locked to this workstation goes, after a count and
// a confirmation; rows that other workstations have locked stay.
namespace amb {

struct SharedState;

// The handler of "MNAmbrellisRemoveAllDocs".
void MNAmbrellisRemoveAllDocs_Click(SharedState& state);

}  // namespace amb
