#pragma once
// The searches of one pass of the duplicate-folder merge: public root folders, then top-level
// folders, then (when neither found a group) sub-folder links, folder profiles under one parent and
// items filed twice into one folder. They only read the connected (chosen) library.
#include <QString>

namespace amb {

struct SharedState;
struct DuplicateMergeRun;

// Fills the run's group list and counters for one pass. False when a cancel was asked for after the
// sub-folder link count (the pass then ends without results).
bool SearchDuplicateGroups(SharedState& state, DuplicateMergeRun& run);

// The condition that a folder profile P of the connected library is filed as a sub-folder: under a
// folder profile of this library, or under any folder of another library (whose kind cannot be read
// here).
QString FiledAsSubFolderSql(const QString& library);

}  // namespace amb
