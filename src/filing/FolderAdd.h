#pragma once
// The add itself when an item is filed: the receiving folder opened in the connected library, the
// user's rights on it checked, the item added through the platform and the folder saved (internal
// to filing).
#include <QString>

namespace amb {

struct SharedState;

enum class FolderAddResult {
  Added,       // the item is in the saved folder; a document is counted, the views refreshed
  Failed,      // nothing was added: the folder could not be opened or changed, or the add failed
  SaveFailed,  // the folder took the item but could not be saved
};

// Whether an object the filing opened (`set`, with `number`) can be used; the two failures are
// logged as "Error: Unable to open|assign <what> #<requested> for AddFolderItem in library <lib>".
bool OpenedForFiling(SharedState& state, bool set, int number, const QString& what, int requested);

// Adds item `docnumber` of `documentLibrary` to folder `parent` of the connected library: as a
// sub-folder when `docType` is "F" in any case, as a document otherwise. Each failure is logged.
FolderAddResult AddToFolder(SharedState& state, int docnumber, int parent, const QString& docType,
                            const QString& documentLibrary);

}  // namespace amb
