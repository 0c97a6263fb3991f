#pragma once
// The order check made at each filing into a folder, bounded: it follows the links of at most a
// window of rows in name order. A folder of no more rows than a window is checked whole at every
// filing; a larger one a window at a time, each filing into it going on where the one before left
// off and starting again at the head at the chain's end, so the run's filings into it go round the
// whole chain, and the cost of a filing stays the same however large the folder grows.
#include <QString>

namespace amb {

struct SharedState;

// The rows one filing checks at most.
inline constexpr int kChainCheckWindow = 256;

class ChainCheckWindow {
 public:
  // The window of folder `parent` of `folderLibrary` that the item named `itemName` checks.
  ChainCheckWindow(SharedState& state, const QString& folderLibrary, int parent, const QString& itemName);

  // Two selects of (tag, value, number), each written at the end of `statement` after UNION ALL,
  // over the rows of `others` (conditions on FOLDER_ITEM FI) in the window: `disorderTag` with '-'
  // when one of them leads to a row of a lower name other than `item`, `extentTag` with the greatest
  // name and the count of the rows.
  void AppendRows(QString& statement, const QString& others, const QString& item, int disorderTag,
                  int extentTag) const;

  // Where the next filing into the folder starts, from the window's greatest name and row count.
  void MoveOn(const QString& last, int rows) const;

 private:
  QString WindowTable(const QString& others) const;

  SharedState& state_;
  std::pair<QString, int> key_;
  QString itemName_;
  bool known_ = false;  // the folder had an entry: a filing of this run checked a window of it
  QString startName_;
  bool after_ = false;
};

}  // namespace amb
