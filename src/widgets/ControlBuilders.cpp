// Named controls placed in twips, and the values their check boxes stand for.
#include "widgets/ControlBuilders.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include "widgets/FocusInView.h"

namespace amb {

namespace {

// The object name lets other code find the control by name. The place is given in pixels already,
// for example from Twips. Bold is applied to a copy of the control's own font, so the rest of that
// font is kept.
template <typename Control>
Control* Named(Control* control, const QString& name, const QRect& place, bool bold) {
  control->setObjectName(name);
  control->setGeometry(place);
  if (bold) {
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
  }
  return control;
}

}  // namespace

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place, bool bold) {
  return Named(new QLabel(text, parent), name, place, bold);
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                        bool bold) {
  auto* button = Named(new QPushButton(text, parent), name, place, bold);
  // Prevents the button from becoming the default button when it takes the focus.
  button->setAutoDefault(false);
  return button;
}

QScrollArea* MakeHoldingArea(QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setFocusPolicy(Qt::NoFocus);
  // Marks the area so that controls inside it are scrolled into view when they take the focus.
  BringFocusIntoView(*area);
  return area;
}

// Any value other than 1 or 2, such as -1 or 3, gives a clear box.
Qt::CheckState CheckStateOf(int value) {
  switch (value) {
    case 1:
      return Qt::Checked;
    case 2:
      return Qt::PartiallyChecked;
    default:
      return Qt::Unchecked;
  }
}

int CheckValueOf(Qt::CheckState state) {
  switch (state) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

QTreeWidgetItem* AddCheckNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, bool ticked) {
  // When a parent is given the tree is ignored, and the node goes under the parent.
  auto* node = parent ? new QTreeWidgetItem(parent, QStringList{text}) : new QTreeWidgetItem(tree, {text});
  node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
  node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  return node;
}

}  // namespace amb
