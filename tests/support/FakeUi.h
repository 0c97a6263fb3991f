/*
 * Stands in for the main window behind UiPort. Each setter stores into a public field that tests
 * may also preset or read directly, and each getter answers from those fields, with 0, false or
 * empty text for anything never set. Histories of status texts and progress values record every
 * call in order. The pump counter and onPump let a test act between the steps of a long operation.
 * Result rows are numbered from 0 and tree nodes from 1.
 */
#pragma once
// A main window stand-in for logic tests: remembers what was written and answers what was set.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "common/UiPort.h"

namespace amb::test {

// The check boxes' values by name. The value of "&Verbose Logging", asked before every line the log
// may write, is kept aside as a window keeps it in its box, until a value is written.
class CheckValues {
 public:
  CheckValues() = default;
  // Values given here leave the verbose answer uncached, so the first query reads them.
  CheckValues(std::initializer_list<std::pair<QString, int>> values) : values_(values) {}
  // Every write goes through here, so the cached verbose answer is dropped first and the next
  // query reads the map again; reading an unknown name through this operator also adds it with 0,
  // as QMap does.
  int& operator[](const QString& control) {
    verbose_.reset();
    return values_[control];
  }
  int value(const QString& control, int otherwise = 0) const { return values_.value(control, otherwise); }
  bool contains(const QString& control) const { return values_.contains(control); }
  // Only a value of exactly 1 counts as ticked; a missing box or any other value gives false, and
  // the answer is kept until operator[] is next called.
  bool VerboseLoggingTicked() const {
    if (!verbose_) verbose_ = values_.value(QStringLiteral("CheckLogMethod"), 0) == 1;
    return *verbose_;
  }

 private:
  QMap<QString, int> values_;
  mutable std::optional<bool> verbose_;
};

class FakeUi : public UiPort {
 public:
  // A box never set answers 0.
  int CheckValue(const QString& control) const override { return checks.value(control, 0); }
  void SetCheckValue(const QString& control, int value) override { checks[control] = value; }
  bool VerboseLoggingTicked() const override { return checks.VerboseLoggingTicked(); }
  QString Text(const QString& control) const override { return texts.value(control); }
  void SetText(const QString& control, const QString& text) override { texts[control] = text; }
  void SetToolTip(const QString& control, const QString& tip) override { toolTips[control] = tip; }
  // Ticks live as set membership: an entry never ticked answers false, and unticking one that was
  // never ticked does nothing.
  bool MenuChecked(const QString& entry) const override { return menuChecks.contains(entry); }
  void SetMenuChecked(const QString& entry, bool checked) override {
    checked ? (void)menuChecks.insert(entry) : (void)menuChecks.remove(entry);
  }
  void SetMenuEnabled(const QString& entry, bool enabled) override { menuEnabled[entry] = enabled; }
  void SetMenuVisible(const QString& entry, bool visible) override { menuVisible[entry] = visible; }
  // status keeps only the latest text, while statusHistory keeps every text in the order written.
  void SetStatusText(const QString& text) override {
    status = text;
    statusHistory << text;
  }
  QString StatusText() const override { return status; }
  bool TimerVisible() const override { return timerVisible; }
  void SetTimerCaption(const QString& caption) override { timerCaption = caption; }
  // Indexes count every entry, removed ones included, so the first row after a clear gets 0.
  int AddResultRow(const QStringList& cells) override {
    results.push_back(cells);
    return static_cast<int>(results.size()) - 1;
  }
  // Writes outside the table are dropped silently, including writes to a removed row, whose entry
  // is empty.
  void SetResultCell(int row, int column, const QString& text) override {
    if (row >= 0 && row < static_cast<int>(results.size()) && column >= 0 && column < results[row].size())
      results[row][column] = text;
  }
  // Counts only non-empty entries, so removed rows and rows added with no cells are left out:
  // three rows added and row 1 removed give 2.
  int ResultRowCount() const override {
    int count = 0;
    for (const QStringList& row : results) count += row.isEmpty() ? 0 : 1;
    return count;
  }
  // A removed row stays as an empty entry, so that later rows keep their numbers.
  void RemoveResultRow(int row) override {
    if (row >= 0 && row < static_cast<int>(results.size())) results[static_cast<size_t>(row)].clear();
  }
  // Unlike RemoveResultRow, this drops the entries themselves, so numbering starts again at 0.
  void ClearResults() override { results.clear(); }
  // Counts each pump, then runs onPump if set, so a test can change the window in the middle of an
  // operation.
  void PumpEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  QString ToolTip(const QString& control) const override { return toolTips.value(control); }
  void SetControlEnabled(const QString& control, bool enabled) override { controlEnabled[control] = enabled; }
  void SetControlFocus(const QString& control) override { focus = control; }
  void SetBusyPointer(bool busy) override { busyPointer = busy; }
  void SetStatusColour(int red, int green, int blue) override { statusColour = {red, green, blue}; }
  QString TimerCaption() const override { return timerCaption; }
  void SetTimerVisible(bool visible) override { timerVisible = visible; }
  void SetProgressRange(int maximum) override { progressMaximum = maximum; }
  // progressHistory keeps every value in call order, for tests that check how progress moved.
  void SetProgressValue(int value) override {
    progressValue = value;
    progressHistory << value;
  }
  void SetProgressVisible(bool visible) override { progressVisible = visible; }
  void SetResultsUnsorted() override { resultsUnsorted = true; }
  // An unknown tree has 0 nodes.
  int TreeNodeCount(const QString& tree) const override { return static_cast<int>(trees.value(tree).size()); }
  QString TreeNodeText(const QString& tree, int index) const override { return Node(tree, index).text; }
  bool TreeNodeChecked(const QString& tree, int index) const override { return Node(tree, index).checked; }
  // Indexes count from 1, as in Node; an unknown tree or an index outside 1..size changes nothing.
  void SetTreeNodeChecked(const QString& tree, int index, bool checked) override {
    auto it = trees.find(tree);
    if (it != trees.end() && index >= 1 && index <= static_cast<int>(it->size()))
      (*it)[static_cast<size_t>(index - 1)].checked = checked;
  }
  bool TreeNodeIsRoot(const QString& tree, int index) const override { return Node(tree, index).root; }

  CheckValues checks;
  QMap<QString, QString> texts;
  QMap<QString, QString> toolTips;
  QSet<QString> menuChecks;
  QMap<QString, bool> menuEnabled;
  QMap<QString, bool> menuVisible;
  QString status;
  QStringList statusHistory;
  bool timerVisible = false;
  QString timerCaption;
  std::vector<QStringList> results;
  int pumps = 0;
  std::function<void()> onPump;  // runs at every pump, as a user acting while work goes on
  QMap<QString, bool> controlEnabled;
  QString focus;
  bool busyPointer = false;
  std::array<int, 3> statusColour{0, 0, 0};
  int progressValue = 0;
  // The range a fresh window starts with, until SetProgressRange changes it.
  int progressMaximum = 100;
  QList<int> progressHistory;
  bool progressVisible = false;
  bool resultsUnsorted = false;
  // Tree nodes in the order the tree shows them (a parent before its children).
  struct TreeNode {
    QString text;
    bool checked = false;
    bool root = true;
  };
  // Filled by tests directly; the fake never adds or removes nodes itself.
  QMap<QString, std::vector<TreeNode>> trees;

 private:
  // Looks a node up by 1-based index; for an unknown tree or an index out of range it answers an
  // empty, unchecked node with root false, unlike TreeNode's own default, so a bad index never
  // reads as a root.
  TreeNode Node(const QString& tree, int index) const {
    const auto it = trees.find(tree);
    if (it == trees.end() || index < 1 || index > static_cast<int>(it->size()))
      return TreeNode{{}, false, false};
    return (*it)[static_cast<size_t>(index - 1)];
  }
};

// The main window as an unattended run finds it: three tries per document, no batch limit, and
// `library` ticked with its rules.
inline void TickForRun(FakeUi& ui, const QString& library) {
  // The library node is appended after any nodes already there, ticked and a root, so its index
  // equals the tree's new size.
  ui.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
  ui.texts[QStringLiteral("TextBatchSize")] = QStringLiteral("0");
  ui.trees[QStringLiteral("TVRules")].push_back({library, true, true});
}

}  // namespace amb::test
