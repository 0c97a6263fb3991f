#pragma once
// The move marker: a folder link that filing made under a rule with a move option carries
// HAS_PROPS 'X' in the folder's library and on its mirror row in the document's library, so that a
// later move may take the document out of that folder again.
#include <QString>

namespace amb {

struct SharedState;

// False only when `Folder_Library` cannot be connected; True otherwise, also when nothing was marked
// (the rule has no move option, or the item is a sub-folder, `DocType` "F").
bool SetHasProps(SharedState& state, int Docnumber, int Parent, const QString& Document_Library,
                 const QString& Folder_Library, int ThisRule, const QString& DocType);

}  // namespace amb
