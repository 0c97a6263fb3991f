#pragma once
// Collecting the folders of one candidate group of the duplicate-folder merge: the public root,
// top-level, folder-link or folder-profile queries by the group's name, each folder once, the
// lowest number of the first query that found one first (it survives).
#include <QString>

namespace amb {

struct SharedState;
struct DuplicateMergeRun;
struct DuplicateGroupEntry;

// The group's name as the member queries match it: every wildcard of the library's engine escaped,
// ready to stand between apostrophes, upper-cased.
QString GroupPattern(const SharedState& state, const QString& groupName);

// Fills the run's members for `entry`; with fewer than two distinct folders it logs that there is
// nothing to process and leaves fewer than two members.
void CollectMembers(SharedState& state, DuplicateMergeRun& run, const DuplicateGroupEntry& entry);

}  // namespace amb
