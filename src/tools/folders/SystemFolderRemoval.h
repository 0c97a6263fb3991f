#pragma once
// Taking the system's own folders of the cleared library apart through the DM API: documents and
// sub-folders out, saved, out of its parents, profile deleted, with a hard delete by SQL when the
// DM API refuses the delete.
#include "tools/folders/LibraryClearRun.h"

namespace amb {

// Fills the run's folder list and handles each folder, its links in every library first, counting
// errors and removals; after each pass the list is read again and the folders made meanwhile are
// handled too. A stop by the user marks the run stopped. False when the library holds no system
// folder to clear (the user was told so); a list that could not be read counts an error and gives
// true, so that the run ends with its closing report.
bool RemoveSystemFolders(SharedState& state, LibraryClearRun& run, const ClearServices& services);

}  // namespace amb
