#pragma once
// The pending rows window's work apart from its widgets: reading the connected library's queue into
// the model (document rows with their profile's details, then folder-item rows), sorting by a header,
// and the row commands Remove, Reset Lock and Display Profile. A queue row is addressed by its SID
// within its kind (document or folder item), never by SID alone.
#include <QString>
#include <vector>

#include "admin/HeaderSort.h"
#include "admin/PendingRowsModel.h"

namespace amb {

struct SharedState;

class PendingRows {
 public:
  explicit PendingRows(SharedState& state);

  PendingRowsModel& Model() { return model_; }
  // "Ambrellis Pending Rows (Total: <n>)" once read.
  QString Caption() const { return caption_; }

  // Empties the list and reads it again from the connected library; tells the user when the queue
  // is empty.
  void RefreshMe();
  // Sorts by the clicked column; the same header again after an ascending sort sorts descending.
  void SortByColumn(int column);

  // The row commands, on the model rows selected (any order).
  void Remove(const std::vector<int>& selected);
  void ResetLock(const std::vector<int>& selected);
  void DisplayProfile(const std::vector<int>& selected);

 private:
  struct Read {
    QStringList Headers;
    std::vector<QStringList> Rows;
  };
  // The queue's columns this library has, as a select list.
  QString QueueColumns(bool withTableName) const;
  Read ReadRows(const QString& statement);
  int RowSid(int row) const;
  QString RowCondition(int row) const;
  // The row still as listed: the status and holder its cells show. A row another workstation took,
  // released or changed since the list was read is not touched by a command.
  QString AsListedCondition(int row) const;
  int ProfileNumber(int row);
  // The selected rows less those a live workstation holds, unless the user agrees to `verb` them
  // too when asked (the question names each holder and how long ago it locked).
  std::vector<int> LeaveLiveRowsUnlessAgreed(const std::vector<int>& selected, const QString& verb);
  bool LibraryConnected();
  bool AskYesNo(const QString& text);

  SharedState& state_;
  PendingRowsModel model_;
  HeaderSort sort_;
  QString caption_ = QStringLiteral("Ambrellis Pending Rows");
};

}  // namespace amb
