#pragma once
// Sorting one folder, or every folder of a library that has items, with progress on the status
// line and the counters, a cancel test between folders and a timing note.
#include <QString>

#include "filing/FolderItemOrder.h"

namespace amb {

struct SharedState;

// `Parent` 0 sorts every folder of `Folder_Library` that has items, highest number first; this is a
// long task: it sets RunFlag (so Esc and Exit ask for a cancel), tests CancelFlag after each folder
// and clears both at its end. `SortItemCount` and `scope` are handed to each folder's sort; 1 sorts
// nothing. False when the session guard fails, no library is connected, `Folder_Library` does not
// connect, or after a failure; True otherwise, also after a cancel. `unsorted`, when given, counts
// the folders whose sort failed or found the chain held by another workstation: they are left as
// they were.
bool SortFolders(SharedState& state, int Parent, const QString& Folder_Library, int SortItemCount,
                 SortScope scope = SortScope::WholeChain, int* unsorted = nullptr);

}  // namespace amb
