#pragma once
// The repointing some installations use in place of the set-wise one: each workspace item whose
// name key (its name up to and including the search part) equals a folder's key is linked to that
// folder and takes its name, one item at a time.
#include <QString>
#include <vector>

#include "tools/workspaces/FolderKeys.h"

namespace amb {

struct SharedState;

// Installations whose client identifier asks for the item-wise repointing when a search text is given.
bool UsesClientRepointing(const SharedState& state, const SearchText& search);

// In the connected library; adds the links changed to `repointed`. False when a cancel ends the pass.
bool RepointByNameKey(SharedState& state, const std::vector<FolderKey>& folders, const SearchText& search,
                      const QString& folderLibrary, int position, int count, int& repointed);

}  // namespace amb
