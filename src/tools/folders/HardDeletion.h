#pragma once
// Removing one document or folder from a library completely by SQL, below the DM API: its places in
// folders, what is filed into it, its index, root, folder, history, relation, component, version,
// profile and trustee rows, and project links to it.
#include <QString>

namespace amb {

struct SharedState;

// True when the item's profile row and every row that hangs on it are gone from `Item_Library`
// afterwards (also when it never existed). False at once, touching nothing, for an empty library
// name or number 0; False when the library cannot be connected, when it has no REMOTE_LIBRARIES row
// of its own (nothing is deleted then), when a row that hangs on the profile could not be deleted
// (the profile then stays), or when its security could not be taken off first (the profile then
// stays), or when the profile could not be deleted (it then stays without its security and its
// project links stay), or when what hangs on it could not be deleted after it (its FOLDER row then
// stays).
// Except in the first case the library connected on entry is connected again. `deletedHere`, when
// given, tells whether this call deleted the profile row (another workstation may have done it).
bool RemoveDocUsingSQL(SharedState& state, int Docnumber, const QString& Item_Library,
                       bool* deletedHere = nullptr);

// What a deleted profile leaves: the trustee rows of profile `profileId` (none when it is 0), once
// no profile has that id, and the project links to item `n`. False when one of them stays.
bool DeleteProfileRemains(SharedState& state, const QString& n, const QString& profileId);

}  // namespace amb
