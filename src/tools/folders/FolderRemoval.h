#pragma once
// Taking one folder out of a library by SQL: its sub-folders are unlinked from it (in both libraries
// of a cross-library link), it is unlinked from every folder that holds it, those folders are
// re-sorted on request, and the folder is deleted with all its rows.
#include <QString>

namespace amb {

struct SharedState;

// The answer of the merge's sort question that asks for the parents to be re-sorted.
inline constexpr int kSortAfterRemoval = 6;

// False when `Folder_Library` cannot be connected at the start, or when a system folder could not be
// marked as one whose removal is under way (nothing else is done then), or when the folder and its
// rows are not all gone at the end; True otherwise, also when nothing is done because `Parent` is 0
// or `Folder_Library` empty. The mark lets a run stopped
// half-way be finished by FinishStoppedRemovals. `SortValue` 6 re-sorts each
// folder the folder is taken out of. Sets SaveFlags to 3; puts back the connected library and the
// status caption it found. `removedHere`, when given, tells whether this call deleted the folder's
// profile (and not another workstation before it).
bool ClearAndRemoveFolder(SharedState& state, int Parent, const QString& Folder_Library, int SortValue,
                          bool* removedHere = nullptr);

// In `holderLibrary` (connected): folder `folder` of `folderLibrary` leaves folder `holder`, while this
// workstation holds the holder's chain: through the platform, which hands the link's place on and
// deletes it in one step, or by SQL where the platform could not. False when the link stays: the chain
// was held elsewhere for too long (logged), or a statement failed.
bool TakeOutOfHolder(SharedState& state, int folder, const QString& folderLibrary, int holder,
                     const QString& holderLibrary);

// Marks system folder `folder` of the connected library as being removed: a stop anywhere in its
// removal leaves it findable by its path. False (after its error line) when it could not be marked.
bool MarkFolderRemoval(SharedState& state, int folder);

// The condition on FOLDER that finds the folders whose removal is under way. Such a folder's row
// outlives its profile until the removal is finished: its path keeps the profile's SYSTEM_ID, by
// which the profile's trustee rows are found.
QString MarkedFolders();

// Finishes, in the connected library, the removals of system folders that a stopped or failed run
// began: each marked folder whose profile is still there is removed, and the trustee rows, project
// links and FOLDER rows of those whose profile went are deleted. Gives the number of profiles deleted here.
int FinishStoppedRemovals(SharedState& state);

}  // namespace amb
