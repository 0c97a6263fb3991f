#pragma once
// Queued folder-item rows: a document that a user filed by hand into one of the system's folders (or
// a folder below one) is taken for a move when the library re-profiles on moves: it leaves its other
// marked folders, takes the folder's metadata, its new link is marked as the system's and the
// document is queued again to be filed by the rules with its new values.
#include <QString>

namespace amb {

struct SharedState;

// True when the row is finished with: handled, or not one to handle. False when the session guard
// fails, no library is connected, `SID` is 0, the move or the metadata copy fails, or on an
// unexpected error. `SID_Library` empty means the connected library.
bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library);

}  // namespace amb
