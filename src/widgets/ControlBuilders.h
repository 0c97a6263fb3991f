#pragma once
// Named controls placed in twips, as the small windows build them, and the values their check boxes
// stand for.
#include <QRect>
#include <QString>
#include <Qt>

#include "common/TextSemantics.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace amb {

// A rectangle given in twips, in pixels.
inline QRect Twips(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                  bool bold = false);
// A button that never becomes the default button by taking the focus.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                        bool bold = false);

// A scroll area that only holds a part of its window, sized to it and without a frame: it is no stop
// for Tab of its own, the controls in the part take the keys, and one that takes the focus from the
// keys or the program comes into view.
QScrollArea* MakeHoldingArea(QWidget* parent);

// A node with a check mark under `parent`, or at the top of `tree` when there is no parent.
QTreeWidgetItem* AddCheckNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, bool ticked);

// Check boxes hold 0 clear, 1 ticked, 2 grey.
Qt::CheckState CheckStateOf(int value);
int CheckValueOf(Qt::CheckState state);

}  // namespace amb
