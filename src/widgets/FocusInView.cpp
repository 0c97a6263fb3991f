// Scrolls a control into view in the parts around it as it takes the focus from the keys or the
// program.
#include "widgets/FocusInView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <algorithm>

namespace amb {

namespace {

constexpr char kBringsFocusIntoView[] = "bringsFocusIntoView";

// A click leaves the part where the user put it, and a window made active again gives the focus
// back where it was without moving the part.
bool FromKeysOrProgram(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

// The innermost part first, so that each part around it scrolls to where the control then stands.
void ShowInEveryArea(QWidget& control) {
  for (QWidget* outer = control.parentWidget(); outer && !outer->isWindow(); outer = outer->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(outer);
    if (!area || !area->property(kBringsFocusIntoView).toBool() || !area->widget() ||
        !area->widget()->isAncestorOf(&control))
      continue;
    // The whole control, not only its cursor as Qt's own scroll to a child shows; of a control
    // larger than the part, as much as the part holds from its top left.
    const QSize view = area->viewport()->size();
    const QSize seen(std::min(control.width(), view.width()), std::min(control.height(), view.height()));
    const QPoint at = control.mapTo(area->widget(), QPoint(0, 0));
    area->ensureVisible(at.x() + seen.width() / 2, at.y() + seen.height() / 2, (seen.width() + 1) / 2,
                        (seen.height() + 1) / 2);
  }
}

// Qt scrolls a part to the focus only when Tab moves it from a control of that same part: the
// focus is followed wherever it came from.
class FocusIntoView : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
        FromKeysOrProgram(static_cast<QFocusEvent*>(event)->reason()))
      ShowInEveryArea(*static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

void BringFocusIntoView(QScrollArea& area) {
  area.setProperty(kBringsFocusIntoView, true);
  static QPointer<FocusIntoView> follower;
  if (follower || !qApp) return;
  follower = new FocusIntoView(qApp);
  qApp->installEventFilter(follower);
}

}  // namespace amb
