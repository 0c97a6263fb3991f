#pragma once
// The order of a folder's items: the FOLDER_ITEM rows of one parent form a chain in DISPLAYNAME
// order (ISFIRST 'Y' on the first row, NEXT the SYSTEM_ID of the following row, 0 on the last), and
// every item that lives in another library has one mirror row there for its place in the folder.
#include <QString>

namespace amb {

struct SharedState;

// How much of a folder's chain a sort compares with the name order.
enum class SortScope {
  // Every row of the folder: the repair for chains that may be broken or out of order anywhere.
  WholeChain,
  // The folder's chain was in order before one item was appended at its end, as filing leaves it:
  // only the rows around that item's place are read and written. Whatever does not look like that
  // is sorted as a whole chain.
  AppendedItem,
  // As AppendedItem, for a caller that has held the folder's chain since the add (see
  // FolderChainLock.h): the sort does not take it again, and the caller gives it back.
  AppendedItemChainHeld,
};

// Rebuilds the chain of folder `Parent` of `Folder_Library` in name order, writing only the rows
// whose NEXT or ISFIRST differ, then writes or refreshes the mirror rows of its items from other
// libraries. `SortItemCount` 1 sorts nothing; above 1 leaves a folder with more rows alone; 0 or
// less has no limit. False when the session guard fails, no library is connected, `Parent` is 0 or
// `Folder_Library` empty or not connectable, and after a failure; True otherwise.
bool SortThisFolder(SharedState& state, int Parent, const QString& Folder_Library, int SortItemCount,
                    SortScope scope = SortScope::WholeChain);

// For a run that passes through folder `Parent` of `Folder_Library` without adding to it (it finds
// its item or sub-folder there): the end of the chain is read, and a chain found out of name order
// is put back as after an add (`SortItemCount` as there). False when the sort was needed and failed.
bool PutBackFolderOrder(SharedState& state, int Parent, const QString& Folder_Library, int SortItemCount);

}  // namespace amb
