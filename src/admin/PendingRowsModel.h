#pragma once
// The queue rows the pending rows window lists, as text cells under the headers of the read that
// made them. A model rather than list items, so that a queue of a hundred thousand rows opens and
// sorts at once.
#include <QStringList>
#include <vector>

#include "pickers/RowSortingModel.h"

namespace amb {

class PendingRowsModel : public RowSortingModel {
 public:
  using RowSortingModel::RowSortingModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Replaces headers and rows; a row shorter than the headers leaves the rest of its cells empty.
  void Reset(QStringList headers, std::vector<QStringList> rows);
  // Orders the rows by the text of one column (numbers compare as text: 10 before 9).
  void SortByColumn(int column, bool descending);

  const QStringList& Headers() const { return headers_; }
  // -1 when no header has the text.
  int ColumnOf(const QString& header) const { return headers_.indexOf(header); }
  QString Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);
  // Takes the rows out; `rows` in any order.
  void RemoveRows(std::vector<int> rows);

 private:
  QStringList headers_;
  std::vector<QStringList> rows_;
};

}  // namespace amb
