#pragma once
// After a library was cleared of the system's folders: the folder items and workspace items in
// every library of the session that still point at the folders removed.
#include "tools/folders/LibraryClearRun.h"

namespace amb {

// Before folder `number` of the cleared library is removed: in every library of the session, the
// folder items filed in it or filing it (but those filing it in the cleared library, which go with
// its profile) and the workspace items that open it. False when one of them
// could not be removed, or a library could not be searched: the folder must then stay, so that no
// run leaves a link to a folder that is gone. The cleared library is connected again on return.
bool RemoveLinksToClearedFolder(SharedState& state, const LibraryClearRun& run, int number);

// Visits every library of the session in order; the last one visited stays connected. Folders the
// run kept are left alone, with their links and workspace items.
void RemoveClearedFolderLinks(SharedState& state, const LibraryClearRun& run);

}  // namespace amb
