// The main window as the rest of the program sees it: controls, menu entries, status line, timer
// window and results list reached by name.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "mainwindow/DMMain.h"
#include "mainwindow/TimerWindow.h"
#include "widgets/ControlBuilders.h"

namespace amb {

// Looks the name up among the widgets under client_ through controls_, and gives null when nothing
// there has that name.
QWidget* DMMain::FindControl(const QString& name) const {
  return controls_.Find(client_, name);
}

// A control that is not a check box reads as 0, the same as an unticked box.
int DMMain::CheckValue(const QString& control) const {
  const auto* box = qobject_cast<QCheckBox*>(FindControl(control));
  return box ? CheckValueOf(box->checkState()) : 0;
}

// Only a state that CheckValueOf turns into 1 counts, so a grey box or a missing CheckLogMethod
// means no verbose logging.
bool DMMain::VerboseLoggingTicked() const {
  return CheckLogMethod && CheckValueOf(CheckLogMethod->checkState()) == 1;
}

void DMMain::SetCheckValue(const QString& control, int value) {
  auto* box = qobject_cast<QCheckBox*>(FindControl(control));
  // Only 0, 1 and 2 are taken; any other value, or a name that is no check box, leaves everything
  // as it was.
  if (!box || value < 0 || value > 2) return;
  // Setting the partial state also lets the box take three states, as Qt does for
  // PartiallyChecked.
  if (value == 2) {
    box->setCheckState(Qt::PartiallyChecked);
    return;
  }
  // A grey box that the program clears or ticks goes back to two states for the user.
  box->setTristate(false);
  box->setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
}

QString DMMain::Text(const QString& control) const {
  if (control == objectName()) return windowTitle();  // the window answers to its own name
  QWidget* widget = FindControl(control);
  if (const auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  // Labels are read through paced_, the same path SetText and SetStatusText write them by.
  if (const auto* label = qobject_cast<QLabel*>(widget)) return paced_.Text(label);
  if (const auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (const auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
  // A widget of any other kind gives an empty text, and menu entries are searched only when no
  // control has the name, so a control hides an entry of the same name.
  if (widget) return QString();
  const QAction* entry = FindEntry(control);
  return entry ? entry->text() : QString();
}

void DMMain::SetText(const QString& control, const QString& text) {
  if (control == objectName()) {
    setWindowTitle(text);
    return;
  }
  QWidget* widget = FindControl(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    paced_.SetText(label, text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
    frame->setTitle(text);
  } else if (!widget) {
    if (QAction* entry = FindEntry(control)) entry->setText(text);
  }
}

void DMMain::SetToolTip(const QString& control, const QString& tip) {
  // As in Text, a control wins over a menu entry of the same name.
  if (QWidget* widget = FindControl(control)) {
    paced_.SetToolTip(widget, tip);
  } else if (QAction* entry = FindEntry(control)) {
    entry->setToolTip(tip);
  }
}

// ---- Status window and timer window -------------------------------------------------------------

void DMMain::SetStatusWindow(QWidget* window) {
  statusWindow_ = window;
  // The cached labels were found under the previous window, so they are dropped.
  statusLabels_.Clear();
}

QWidget* DMMain::StatusWindow() const {
  // With no status window set, the main window itself stands in.
  return statusWindow_ ? statusWindow_.data() : const_cast<DMMain*>(this);
}

QLabel* DMMain::StatusLabel() const {
  if (!statusWindow_ || statusWindow_ == this) return LabelStatus;
  // This may be null when the window has no LabelStatus, and SetStatusText then does nothing.
  return statusLabels_.Find(statusWindow_, QStringLiteral("LabelStatus"));
}

void DMMain::SetStatusText(const QString& text) {
  if (QLabel* label = StatusLabel()) paced_.SetText(label, text);
}

QString DMMain::StatusText() const {
  return paced_.Text(StatusLabel());
}

bool DMMain::TimerVisible() const {
  return Ambrellis_Timer->isVisible();
}

void DMMain::SetTimerCaption(const QString& caption) {
  paced_.SetTitle(Ambrellis_Timer, caption);
}

// ---- Results list -------------------------------------------------------------------------------

int DMMain::AddResultRow(const QStringList& cells) {
  // A row number is a position in resultRows_ and never shifts: removing a row leaves a null slot
  // there.
  auto* item = new QTreeWidgetItem(cells);
  paced_.AddRow(ListResults, item);
  resultRows_.push_back(item);
  return static_cast<int>(resultRows_.size()) - 1;
}

void DMMain::SetResultCell(int row, int column, const QString& text) {
  // Rows out of range or already removed, and columns beyond the list's count, are ignored.
  if (row < 0 || row >= static_cast<int>(resultRows_.size())) return;
  if (column < 0 || column >= ListResults->columnCount()) return;
  if (QTreeWidgetItem* item = resultRows_[static_cast<size_t>(row)]) item->setText(column, text);
}

void DMMain::RemoveResultRow(int row) {
  if (row < 0 || row >= static_cast<int>(resultRows_.size())) return;
  QTreeWidgetItem* item = resultRows_[static_cast<size_t>(row)];
  // paced_ gives the item up before it is deleted, and the slot is nulled, not erased, so later
  // row numbers stay valid.
  paced_.TakeRow(item);
  delete item;
  resultRows_[static_cast<size_t>(row)] = nullptr;
}

int DMMain::ResultRowCount() const {
  // This can differ from the size of resultRows_, which keeps a null slot for each removed row.
  return ListResults->topLevelItemCount() + paced_.HeldRows();
}

void DMMain::ClearResults() {
  // Row numbers start again at 0 after a clear.
  resultRows_.clear();
  paced_.DeleteRows();
  ListResults->clear();
}

void DMMain::PumpEvents() {
  // paced_ applies what it holds before events are processed.
  paced_.Apply();
  QCoreApplication::processEvents();
}

}  // namespace amb
