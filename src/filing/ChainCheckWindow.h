#pragma once
// The order check made at each filing into a folder, bounded: it follows the links of at most a
// window of rows in name order. A folder of no more rows than a window is checked whole at every
// filing; a larger one a window at a time, each filing into it going on where the one before left
// off and starting again at the head at the chain's end, so the filings into it go round the whole
// chain, and the cost of a filing stays the same however large the folder grows. Where the next
// window starts is kept in the folder's library, so that runs of one document each, and filings by
// other workstations, go on from there too; a library without the table keeps it for the run only.
#include <QString>
#include <utility>

namespace amb {

struct SharedState;

// The rows one filing checks at most.
inline constexpr int kChainCheckWindow = 256;

class ChainCheckWindow {
 public:
  // The window of folder `parent` of `folderLibrary` (the connected library), read and moved on
  // while this workstation holds the folder's chain.
  ChainCheckWindow(SharedState& state, const QString& folderLibrary, int parent);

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
  bool KeptInLibrary();
  bool ReadKeptStart();
  void KeepStart(const QString& name, bool after) const;
  void RememberStart(const QString& name, bool after) const;
  QString KeyCondition() const;

  SharedState& state_;
  std::pair<QString, int> key_;
  bool kept_ = false;     // the library keeps the start, and it was read
  bool keptRow_ = false;  // the library has a row for the folder
  QString startName_;     // empty: the head
  bool after_ = false;
};

}  // namespace amb
