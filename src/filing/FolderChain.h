#pragma once
// The pieces that the whole-chain sort and the sort after an append share (internal to filing).
#include <QMap>
#include <QString>
#include <vector>

namespace amb {

struct SharedState;

// One FOLDER_ITEM row of a folder as the sort reads it, every value as trimmed text.
struct ChainItem {
  QString SystemId;
  QString DisplayName;
  QString Next;
  QString IsFirst;
  QString NodeType;
  QString ParentLibrary;
  QString ItemLibrary;
  QString Docnumber;
};

// The eight columns of a chain item, from FOLDER_ITEM FI joined to its parent library PL and item
// library RL.
QString ChainItemColumns(const SharedState& state);
// The current row of the pending result as a chain item.
ChainItem ReadChainItem(SharedState& state);

// NEXT quoted for the connected library's engine.
QString NextColumn(const SharedState& state);
// Sets one row's place in the chain; false when the statement failed or found no row.
bool WriteChainLink(SharedState& state, const QString& systemId, double next, const QString& isFirst);

// A row's place in the chain: the row it leads to ("0" at the end) and its first flag.
struct ItemPlace {
  QString Next;
  QString First;
};
// The rows of folder `parent` of `folderLibrary`, by SYSTEM_ID, take their places in one statement,
// so that a stop or a failure leaves the chain as it was before or after the move, whole either way.
// False when the statement failed or did not find every row in the folder.
bool WriteChainPlaces(SharedState& state, int parent, const QString& folderLibrary,
                      const QMap<QString, ItemPlace>& places);

// The mirror rows of the folder's items that live in other libraries (the item libraries are
// connected in turn). True when a mirror row was inserted.
bool WriteMirrorRows(SharedState& state, int parent, const QString& folderLibrary,
                     const std::vector<ChainItem>& items);

// How a folder's chain ends: one last row, no name above its name, and no other row's name above that
// of the row before it; or not. An item appended and never placed (a stop between an add and its
// sort) leaves it out of order, and so does a chain left with two last rows. Read in a few seeks,
// whatever the folder holds.
enum class ChainEnd { InOrder, OutOfOrder, Unread };
ChainEnd ReadChainEnd(SharedState& state, int parent, const QString& folderLibrary);

// The chain after one appended item set right; false when the folder does not look like a chain in
// order with one item appended at its end, or when the write of its place failed, and must be
// sorted as a whole. `changed` tells whether a row was written.
bool PlaceAppendedItem(SharedState& state, int parent, const QString& folderLibrary, bool& changed);

}  // namespace amb
