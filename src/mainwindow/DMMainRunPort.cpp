// The parts of the main window a run over the queue shows and reads: enabled controls, focus, the
// busy pointer, the status colour, the timer window, the progress bar and the check trees.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "mainwindow/DMMain.h"
#include "mainwindow/DMMainLook.h"
#include "mainwindow/TimerWindow.h"

namespace amb {

namespace {

// The node numbered `index` (from 1) when the tree is read parent before children.
QTreeWidgetItem* NodeAt(QTreeWidget* tree, int index) {
  if (!tree || index < 1) return nullptr;
  int n = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (++n == index) return *it;
  return nullptr;
}

}  // namespace

QString DMMain::ToolTip(const QString& control) const {
  if (const QWidget* widget = FindControl(control)) return paced_.ToolTip(widget);
  const QAction* entry = FindEntry(control);
  return entry ? entry->toolTip() : QString();
}

void DMMain::SetControlEnabled(const QString& control, bool enabled) {
  if (QWidget* widget = FindControl(control)) {
    widget->setEnabled(enabled);
  } else if (QAction* entry = FindEntry(control)) {
    entry->setEnabled(enabled);
  }
}

void DMMain::SetControlFocus(const QString& control) {
  if (QWidget* widget = FindControl(control)) widget->setFocus();
}

void DMMain::SetBusyPointer(bool busy) {
  // One pointer for the whole program, as a state rather than a stack: busy twice needs one reset.
  if (busy) {
    if (const QCursor* shown = QApplication::overrideCursor()) {
      // A run asks for the busy pointer many times a document; asked again, it is left as it is.
      if (shown->shape() != Qt::WaitCursor) QApplication::changeOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    return;
  }
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void DMMain::SetStatusColour(int red, int green, int blue) {
  if (QLabel* label = StatusLabel()) look::SetTextColour(label, QColor(red, green, blue));
}

QString DMMain::TimerCaption() const {
  return paced_.Title(Ambrellis_Timer);
}

void DMMain::SetTimerVisible(bool visible) {
  Ambrellis_Timer->setVisible(visible);
}

void DMMain::SetProgressRange(int maximum) {
  PBar->setRange(0, maximum);
}

void DMMain::SetProgressValue(int value) {
  paced_.SetValue(PBar, value);
}

void DMMain::SetProgressVisible(bool visible) {
  PBar->setVisible(visible);
}

void DMMain::SetResultsUnsorted() {
  StopResultsSort();
}

int DMMain::TreeNodeCount(const QString& tree) const {
  auto* widget = qobject_cast<QTreeWidget*>(FindControl(tree));
  if (!widget) return 0;
  int n = 0;
  for (QTreeWidgetItemIterator it(widget); *it; ++it) ++n;
  return n;
}

QString DMMain::TreeNodeText(const QString& tree, int index) const {
  const QTreeWidgetItem* node = NodeAt(qobject_cast<QTreeWidget*>(FindControl(tree)), index);
  return node ? node->text(0) : QString();
}

bool DMMain::TreeNodeChecked(const QString& tree, int index) const {
  const QTreeWidgetItem* node = NodeAt(qobject_cast<QTreeWidget*>(FindControl(tree)), index);
  return node && node->checkState(0) == Qt::Checked;
}

void DMMain::SetTreeNodeChecked(const QString& tree, int index, bool checked) {
  if (QTreeWidgetItem* node = NodeAt(qobject_cast<QTreeWidget*>(FindControl(tree)), index))
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool DMMain::TreeNodeIsRoot(const QString& tree, int index) const {
  const QTreeWidgetItem* node = NodeAt(qobject_cast<QTreeWidget*>(FindControl(tree)), index);
  return node && !node->parent();
}

}  // namespace amb
