#pragma once
// The merge phase of one pass of the duplicate-folder merge: for each candidate group, from the last
// to the first, its members are collected, the contents of every member but the first are moved into
// the first, the emptied members are removed, and the survivor's names are aligned and sorted.
namespace amb {

struct SharedState;
struct DuplicateMergeRun;

void MergeGroups(SharedState& state, DuplicateMergeRun& run);

}  // namespace amb
