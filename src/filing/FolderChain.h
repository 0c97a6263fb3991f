#pragma once
// The pieces that the whole-chain sort and the sort after an append share (internal to filing).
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

// The mirror rows of the folder's items that live in other libraries (the item libraries are
// connected in turn). True when a mirror row was inserted.
bool WriteMirrorRows(SharedState& state, int parent, const QString& folderLibrary,
                     const std::vector<ChainItem>& items);

// How the end of a folder's chain stands: one last row and no name above its name, or not; the
// folder's NEXT and name indexes answer it in a few seeks, whatever the folder's size. An item
// appended and never placed (a stop between an add and its sort) leaves it out of order, and so does
// a placement stopped part-way (two last rows).
enum class ChainEnd { InOrder, OutOfOrder, Unread };
ChainEnd ReadChainEnd(SharedState& state, int parent, const QString& folderLibrary);

// The chain after one appended item set right; false when the folder does not look like a chain in
// order with one item appended at its end, or when a write failed part-way, and must be sorted as
// a whole. `changed` tells whether a row was written.
bool PlaceAppendedItem(SharedState& state, int parent, const QString& folderLibrary, bool& changed);

}  // namespace amb
