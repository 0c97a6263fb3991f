#pragma once
// The pair list of the proxy and subscription windows: one row per pair, a row found again by its
// pair's identity (never by its position, which a sort or a delete changes), and the deletion of the
// selected rows after one question.
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <vector>

#include "common/MessageBoxes.h"

namespace amb {

template <typename Pair>
class PairList {
 public:
  using Reader = std::function<Pair(const QTreeWidgetItem*)>;
  using Writer = std::function<void(QTreeWidgetItem*, const Pair&)>;

  PairList(Reader read, Writer write) : read_(std::move(read)), write_(std::move(write)) {}
  void SetList(QTreeWidget* list) { list_ = list; }

  void Fill(const std::vector<Pair>& pairs) {
    list_->clear();
    for (const Pair& pair : pairs) write_(new QTreeWidgetItem(list_), pair);
  }
  Pair At(const QTreeWidgetItem* row) const { return read_(row); }
  // The row of `pair`; nullptr when none shows it.
  QTreeWidgetItem* Find(const std::optional<Pair>& pair) const {
    for (int i = 0; pair && i < list_->topLevelItemCount(); ++i)
      if (read_(list_->topLevelItem(i)).SamePair(*pair)) return list_->topLevelItem(i);
    return nullptr;
  }
  // The pairs of every row but `row`.
  std::vector<Pair> Except(const QTreeWidgetItem* row) const {
    std::vector<Pair> pairs;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (list_->topLevelItem(i) != row) pairs.push_back(read_(list_->topLevelItem(i)));
    return pairs;
  }
  // The selected row that is current, else the first selected; nullptr when none is selected.
  QTreeWidgetItem* Selected() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return nullptr;
    QTreeWidgetItem* current = list_->currentItem();
    return current && current->isSelected() ? current : selected.first();
  }
  // The saved pair shows in the edited row when that row is the same pair, else in a new row; that
  // row becomes the one selected.
  void ShowSaved(QTreeWidgetItem* edited, const Pair& pair) {
    QTreeWidgetItem* row = edited && read_(edited).SamePair(pair) ? edited : new QTreeWidgetItem(list_);
    write_(row, pair);
    list_->clearSelection();
    list_->setCurrentItem(row);
    row->setSelected(true);
  }
  // From the last row to the first, after one question; `remove` deletes a pair's rows in the table
  // and says whether there were any; only then the list row goes.
  void DeleteSelected(SharedState& state, const std::function<bool(const Pair&)>& remove) {
    bool asked = false;
    for (int i = list_->topLevelItemCount() - 1; i >= 0; --i) {
      QTreeWidgetItem* row = list_->topLevelItem(i);
      if (!row->isSelected()) continue;
      if (!asked && ShowMessage(state, QStringLiteral("Are you sure you want to delete the selected row(s)?"),
                                BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
        return;
      asked = true;
      if (remove(read_(row))) delete row;
    }
  }

 private:
  QTreeWidget* list_ = nullptr;
  Reader read_;
  Writer write_;
};

}  // namespace amb
