#pragma once
// The rows of the lookup list as a table model: the first column shows each row's text, the
// further columns its sub-items; every row carries its key. Header clicks sort it as text.
#include <QStringList>
#include <vector>

#include "pickers/RowSortingModel.h"

namespace amb {

struct LookupRow {
  QString Key;   // "<first column name>:<first value>"
  QString Text;  // the second value: shown first and handed back
  QStringList SubItems;
};

class LookupModel : public RowSortingModel {
  Q_OBJECT
 public:
  static constexpr int KeyRole = Qt::UserRole + 1;

  using RowSortingModel::RowSortingModel;

  void SetColumns(const QStringList& headers);
  void SetRows(std::vector<LookupRow> rows);
  const QStringList& Headers() const { return headers_; }
  const LookupRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  int Count() const { return static_cast<int>(rows_.size()); }

  // Sorts by a column: ascending, or the other way round when the same header was sorted last.
  void SortByColumn(int column);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  static QString Cell(const LookupRow& row, int column);

  QStringList headers_;
  std::vector<LookupRow> rows_;
  QString lastSortHeader_;
  Qt::SortOrder lastSortOrder_ = Qt::AscendingOrder;
};

}  // namespace amb
