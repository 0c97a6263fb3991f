#pragma once
// Taking the system's own folders of the cleared library apart through the DM API, the deepest
// first: documents and other sub-folders out, saved, profile deleted with its links, with a hard
// delete by SQL when the DM API refuses the delete.
#include <QString>

#include "tools/folders/LibraryClearRun.h"

namespace amb {

// Fills the run's folder list and handles each folder, its links in every library first, counting
// errors and removals; after each pass the list is read again and the folders made meanwhile are
// handled too. A stop by the user marks the run stopped. False when the library holds no system
// folder to clear (the user was told so); a list that could not be read counts an error and gives
// true, so that the run ends with its closing report.
bool RemoveSystemFolders(SharedState& state, LibraryClearRun& run, const ClearServices& services);

// The condition on a FOLDER row (its PATH) that picks the folders the run clears.
QString ClearedFolderCondition(const LibraryClearRun& run);

}  // namespace amb
