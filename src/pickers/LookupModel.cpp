/*
 * Serves the lookup rows and headers to views. Both are replaced whole under a model reset, each
 * cell comes from a row's text or its sub-items, and column sorts go through SortRows so that
 * selections follow their rows.
 */
#include "pickers/LookupModel.h"

namespace amb {

void LookupModel::SetColumns(const QStringList& headers) {
  beginResetModel();
  headers_ = headers;
  endResetModel();
}

void LookupModel::SetRows(std::vector<LookupRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Column 0 is the row's text and column n is its sub-item n-1; value() gives an empty text where a
// row has fewer sub-items.
QString LookupModel::Cell(const LookupRow& row, int column) {
  return column == 0 ? row.Text : row.SubItems.value(column - 1);
}

void LookupModel::SortByColumn(int column) {
  if (column < 0 || column >= headers_.size()) return;
  const QString header = headers_[column];
  // Sorting the same header while it is ascending turns it descending; a new header, or a third
  // click, starts ascending again.
  const Qt::SortOrder sortOrder = header == lastSortHeader_ && lastSortOrder_ == Qt::AscendingOrder
                                      ? Qt::DescendingOrder
                                      : Qt::AscendingOrder;
  lastSortHeader_ = header;
  lastSortOrder_ = sortOrder;
  SortRows(rows_, [&](const LookupRow& a, const LookupRow& b) {
    const int c = Cell(a, column).compare(Cell(b, column), Qt::CaseInsensitive);
    return sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
  });
}

int LookupModel::rowCount(const QModelIndex& parent) const {
  // Child indexes have no rows, which keeps the model flat.
  return parent.isValid() ? 0 : Count();
}

int LookupModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant LookupModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const LookupRow& row = Row(index.row());
  if (role == Qt::DisplayRole) return Cell(row, index.column());
  if (role == KeyRole) return row.Key;
  return {};
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace amb
