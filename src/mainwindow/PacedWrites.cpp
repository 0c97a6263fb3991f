// The window's texts and values held until it is next brought up to date.
#include "mainwindow/PacedWrites.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>

#include "widgets/PlainTexts.h"

namespace amb {

// Rows still held were never handed to a list, so nothing else owns them and they are deleted
// here.
PacedWrites::~PacedWrites() {
  DeleteRows();
}

void PacedWrites::SetText(QLabel* label, const QString& text) {
  Hold(label, Field::Text, text);
}

void PacedWrites::SetToolTip(QWidget* widget, const QString& tip) {
  Hold(widget, Field::ToolTip, tip);
}

void PacedWrites::SetTitle(QWidget* window, const QString& title) {
  Hold(window, Field::Title, title);
}

// Only one bar is held at a time. When a different bar gets a value, the first bar's held value is
// written at once so it is not lost. For example, with bar A held at 40, SetValue(B, 7) shows 40
// on A now while B's 7 waits.
void PacedWrites::SetValue(QProgressBar* bar, int value) {
  if (!bar) return;
  if (bar_ && bar_ != bar && value_) bar_->setValue(*value_);
  bar_ = bar;
  value_ = value;
  Schedule();
}

void PacedWrites::AddRow(QTreeWidget* list, QTreeWidgetItem* row) {
  if (!list || !row) return;
  // Only one list is held at a time as well: a row for another list flushes everything held first,
  // so the earlier list's rows reach it.
  if (list_ && list_ != list) Apply();
  list_ = list;
  rows_.push_back(row);
  Schedule();
}

// The row is removed from the held rows but not deleted.
bool PacedWrites::TakeRow(QTreeWidgetItem* row) {
  const auto held = std::find(rows_.begin(), rows_.end(), row);
  if (held == rows_.end()) return false;
  rows_.erase(held);
  return true;
}

void PacedWrites::DeleteRows() {
  for (QTreeWidgetItem* row : rows_) delete row;
  rows_.clear();
}

QString PacedWrites::Text(const QLabel* label) const {
  return Latest(label, Field::Text);
}

QString PacedWrites::ToolTip(const QWidget* widget) const {
  return Latest(widget, Field::ToolTip);
}

QString PacedWrites::Title(const QWidget* window) const {
  return Latest(window, Field::Title);
}

// A widget with no held write answers with what it shows now; a null widget gives an empty text.
QString PacedWrites::Latest(const QWidget* widget, Field field) const {
  if (const Held* held = Find(widget, field)) return held->text;
  return widget ? Shown(widget, field) : QString();
}

QString PacedWrites::Shown(const QWidget* widget, Field field) {
  switch (field) {
    case Field::ToolTip:
      return widget->toolTip();
    case Field::Title:
      return widget->windowTitle();
    case Field::Text:
      break;
  }
  // Text is kept only for labels; any other widget reads as empty here.
  const auto* label = qobject_cast<const QLabel*>(widget);
  return label ? label->text() : QString();
}

void PacedWrites::Apply() {
  scheduled_ = false;
  // Taken first: a widget's handler of its change may write again.
  std::vector<Held> held = std::move(held_);
  held_.clear();
  for (const Held& write : held) {
    if (!write.widget) continue;
    switch (write.field) {
      case Field::Text:
        if (auto* label = qobject_cast<QLabel*>(write.widget.data())) label->setText(write.text);
        break;
      case Field::ToolTip:
        write.widget->setToolTip(TipAsTyped(write.text));
        break;
      case Field::Title:
        write.widget->setWindowTitle(write.text);
        break;
    }
  }
  if (bar_ && value_) bar_->setValue(*value_);
  value_.reset();
  // With the list gone, the held rows have nowhere to go and are deleted. Otherwise the list takes
  // all of them, in the order they were added, and keeps them.
  if (!list_) DeleteRows();
  if (!rows_.empty()) list_->addTopLevelItems(QList<QTreeWidgetItem*>(rows_.begin(), rows_.end()));
  rows_.clear();
}

void PacedWrites::Hold(QWidget* widget, Field field, const QString& text) {
  if (!widget) return;
  // A second write to the same widget and field replaces the held text in place, which keeps its
  // place in the order of first writes.
  if (const auto kept = Place(held_, widget, field); kept != held_.end()) {
    kept->text = text;
    return;
  }
  // A write of what the widget already shows changes nothing.
  if (Shown(widget, field) == text) return;
  held_.push_back({widget, field, text});
  Schedule();
}

const PacedWrites::Held* PacedWrites::Find(const QWidget* widget, Field field) const {
  if (!widget) return nullptr;
  const auto kept = Place(held_, widget, field);
  return kept == held_.end() ? nullptr : &*kept;
}

// At most one queued Apply is pending, since scheduled_ is cleared only by Apply. Without an owner
// nothing is queued, and writes wait for an explicit Apply.
void PacedWrites::Schedule() {
  if (scheduled_ || !owner_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(
      owner_, [this] { Apply(); }, Qt::QueuedConnection);
}

}  // namespace amb
