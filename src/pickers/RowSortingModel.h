#pragma once
// A table model whose rows a header click reorders: the rows move, and the selection and current
// row of every view follow them to their new places instead of staying on the old row numbers.
#include <QAbstractTableModel>
#include <algorithm>
#include <numeric>
#include <vector>

namespace amb {

class RowSortingModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

 protected:
  // Stable-sorts `rows` (the model's own rows) by `less`, moving the persistent indexes with them.
  template <typename Row, typename Less>
  void SortRows(std::vector<Row>& rows, Less less) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(rows[a], rows[b]); });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    std::vector<int> placeOf(rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
      placeOf[order[i]] = static_cast<int>(i);
      sorted.push_back(std::move(rows[order[i]]));
    }
    rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
      after << createIndex(placeOf[static_cast<size_t>(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }
};

}  // namespace amb
