/*
 * Serves the pending rows as a flat Qt table model. Headers and rows live in two vectors that
 * Reset replaces together between beginResetModel and endResetModel, and views read them through
 * data and headerData. Cell, SetCell and RemoveRows check each row and column against the current
 * sizes, so a position that is no longer valid is ignored. SetCell and RemoveRows emit the
 * matching change signal for each edit so attached views stay in step.
 */
#include "admin/PendingRowsModel.h"

#include <algorithm>
#include <functional>

namespace amb {

int PendingRowsModel::rowCount(const QModelIndex& parent) const {
  // A valid parent means a child index, and in a flat table no cell has children, so only the root
  // reports rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PendingRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant PendingRowsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return Cell(index.row(), index.column());
}

QVariant PendingRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return section >= 0 && section < headers_.size() ? QVariant(headers_[section]) : QVariant();
}

void PendingRowsModel::Reset(QStringList headers, std::vector<QStringList> rows) {
  beginResetModel();
  headers_ = std::move(headers);
  rows_ = std::move(rows);
  endResetModel();
}

void PendingRowsModel::SortByColumn(int column, bool descending) {
  if (column < 0 || column >= headers_.size()) return;
  // A row shorter than the headers sorts as if its missing cell held empty text.
  const auto key = [column](const QStringList& row) { return column < row.size() ? row[column] : QString(); };
  SortRows(rows_, [&](const QStringList& a, const QStringList& b) {
    const int order = QString::compare(key(a), key(b), Qt::CaseInsensitive);
    // Equal texts give false in both directions, so the comparator stays a strict ordering
    // whichever way the sort runs.
    return descending ? order > 0 : order < 0;
  });
}

QString PendingRowsModel::Cell(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0) return {};
  const QStringList& cells = rows_[static_cast<size_t>(row)];
  return column < cells.size() ? cells[column] : QString();
}

void PendingRowsModel::SetCell(int row, int column, const QString& text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
  QStringList& cells = rows_[static_cast<size_t>(row)];
  while (cells.size() <= column) cells << QString();
  cells[column] = text;
  // Because the row is padded first, a cell past the end of a short row can be set. Only that one
  // cell is reported as changed.
  emit dataChanged(index(row, column), index(row, column));
}

void PendingRowsModel::RemoveRows(std::vector<int> rows) {
  // Rows are removed from the highest position down so that the lower positions stay valid. With
  // {2, 5, 5}, the sort gives 5, 5, 2, unique drops the second 5, and row 5 goes before row 2, so
  // row 2 is still the row the caller meant.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (const int row : rows) {
    if (row < 0 || row >= rowCount()) continue;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
  }
}

}  // namespace amb
