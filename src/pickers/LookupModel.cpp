#include "pickers/LookupModel.h"

#include <algorithm>
#include <numeric>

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

QString LookupModel::Cell(const LookupRow& row, int column) {
  return column == 0 ? row.Text : row.SubItems.value(column - 1);
}

void LookupModel::SortByColumn(int column) {
  if (column < 0 || column >= headers_.size()) return;
  const QString header = headers_[column];
  const Qt::SortOrder sortOrder = header == lastSortHeader_ && lastSortOrder_ == Qt::AscendingOrder
                                      ? Qt::DescendingOrder
                                      : Qt::AscendingOrder;
  lastSortHeader_ = header;
  lastSortOrder_ = sortOrder;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = Cell(rows_[static_cast<size_t>(a)], column)
                      .compare(Cell(rows_[static_cast<size_t>(b)], column), Qt::CaseInsensitive);
    return sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
  });
  std::vector<LookupRow> sorted;
  sorted.reserve(rows_.size());
  std::vector<int> placeOf(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    placeOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
  }
  rows_ = std::move(sorted);
  // The selection and the current row follow their rows to their new places.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before)
    after << createIndex(placeOf[static_cast<size_t>(index.row())], index.column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int LookupModel::rowCount(const QModelIndex& parent) const {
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
