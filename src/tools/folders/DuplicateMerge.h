#pragma once
// "Remove Duplicate &Folders": in a library the user chooses, the system's folders that carry one
// name at one place (public roots, top-level folders, sub-folders of one parent) are merged, pass
// by pass, into one surviving folder each; the removed folders' workspace items are repointed.
#include "tools/folders/DuplicateMergeRun.h"

namespace amb {

struct SharedState;

// True only when the command ended with its closing message; False on a failed session guard, no
// connected library, a cancelled library choice, the chosen library lost at the start of a pass,
// the answer No to merging, or a cancel after the sub-folder link count.
bool RemoveDupFolders(SharedState& state, const MergeServices& services = {});

// The handler of the menu entry "MNAmbrellisCheckForDups".
void MNAmbrellisCheckForDups_Click(SharedState& state, const MergeServices& services = {});

}  // namespace amb
