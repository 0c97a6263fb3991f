#pragma once
// A main window stand-in for logic tests: remembers what was written and answers what was set.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "common/UiPort.h"

namespace amb::test {

class FakeUi : public UiPort {
 public:
  int CheckValue(const QString& control) const override { return checks.value(control, 0); }
  void SetCheckValue(const QString& control, int value) override { checks[control] = value; }
  QString Text(const QString& control) const override { return texts.value(control); }
  void SetText(const QString& control, const QString& text) override { texts[control] = text; }
  void SetToolTip(const QString& control, const QString& tip) override { toolTips[control] = tip; }
  bool MenuChecked(const QString& entry) const override { return menuChecks.contains(entry); }
  void SetMenuChecked(const QString& entry, bool checked) override {
    checked ? (void)menuChecks.insert(entry) : (void)menuChecks.remove(entry);
  }
  void SetMenuEnabled(const QString& entry, bool enabled) override { menuEnabled[entry] = enabled; }
  void SetMenuVisible(const QString& entry, bool visible) override { menuVisible[entry] = visible; }
  void SetStatusText(const QString& text) override {
    status = text;
    statusHistory << text;
  }
  QString StatusText() const override { return status; }
  bool TimerVisible() const override { return timerVisible; }
  void SetTimerCaption(const QString& caption) override { timerCaption = caption; }
  int AddResultRow(const QStringList& cells) override {
    results.push_back(cells);
    return static_cast<int>(results.size()) - 1;
  }
  void SetResultCell(int row, int column, const QString& text) override {
    if (row >= 0 && row < static_cast<int>(results.size()) && column >= 0 && column < results[row].size())
      results[row][column] = text;
  }
  int ResultRowCount() const override { return static_cast<int>(results.size()); }
  void ClearResults() override { results.clear(); }
  void PumpEvents() override { ++pumps; }

  QMap<QString, int> checks;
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
};

}  // namespace amb::test
