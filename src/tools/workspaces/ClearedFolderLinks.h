#pragma once
// After a library was cleared of the system's folders: the folder items and workspace items in
// every library of the session that still point at the folders removed.
#include "tools/folders/LibraryClearRun.h"

namespace amb {

// Visits every library of the session in order; the last one visited stays connected. Folders the
// run kept are left alone, with their links and workspace items.
void RemoveClearedFolderLinks(SharedState& state, const LibraryClearRun& run);

}  // namespace amb
