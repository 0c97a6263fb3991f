// Follows each button and status strip of a window up through every frame around it to the screen,
// and names those some frame, scrolled part or screen edge hides.
#include "ControlsInView.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>

namespace amb::test {

namespace {

QString NameOf(const QWidget& control) {
  return control.objectName().isEmpty() ? QString::fromLatin1(control.metaObject()->className())
                                        : control.objectName();
}

// A window's status: its status bar, or the frame or line its designer named so.
bool IsStatus(const QWidget& control) {
  return qobject_cast<const QStatusBar*>(&control) || control.objectName() == QLatin1String("FrameStatus") ||
         control.objectName() == QLatin1String("LabelStatus");
}

QString CaptionOf(const QWidget& control) {
  const auto* button = qobject_cast<const QPushButton*>(&control);
  return button ? u'"' + button->text() + u'"' : QString();
}

bool MustBeInView(const QWidget& control) {
  const auto* button = qobject_cast<const QPushButton*>(&control);
  return (button && !button->text().isEmpty()) || IsStatus(control);
}

QString RectText(const QRect& rect) {
  return QStringLiteral("%1x%2 at %3,%4")
      .arg(QString::number(rect.width()), QString::number(rect.height()), QString::number(rect.x()),
           QString::number(rect.y()));
}

// Whether a scroll bar the user can move brings `rect` (in the coordinates of the page that `area`
// scrolls) wholly into the area's view: a button of a page taller than its window's screen. A strip whose bars are off (the buttons kept below a scrolled page) brings nothing.
bool ScrollsIntoView(const QAbstractScrollArea& area, const QRect& rect) {
  const QRect view = area.viewport()->rect();
  const QScrollBar* across = area.horizontalScrollBar();
  const QScrollBar* down = area.verticalScrollBar();
  const auto reaches = [&area](const QScrollBar& bar, Qt::ScrollBarPolicy policy, int from, int to,
                               int room) {
    if (from >= 0 && to < room) return true;
    return policy != Qt::ScrollBarAlwaysOff && bar.isVisibleTo(&area) && from >= 0 &&
           to < room + bar.maximum() && to - from < room;
  };
  return reaches(*across, area.horizontalScrollBarPolicy(), rect.left(), rect.right(), view.width()) &&
         reaches(*down, area.verticalScrollBarPolicy(), rect.top(), rect.bottom(), view.height());
}

bool HoldsField(const QWidget& control) {
  return qobject_cast<const QAbstractScrollArea*>(&control) || qobject_cast<const QLineEdit*>(&control) ||
         qobject_cast<const QComboBox*>(&control) || qobject_cast<const QAbstractSpinBox*>(&control) ||
         qobject_cast<const QCheckBox*>(&control) || qobject_cast<const QRadioButton*>(&control);
}

// A control of a scrolled page that stands below every field and list of the page: one of the
// window's commands or its status, which stay in view whatever part of the page shows. A button
// beside a field (a lookup's) is the field's, and scrolls with it.
bool BelowEveryField(const QWidget& control, const QWidget& page, const QWidget& window) {
  const int top = control.mapTo(&page, QPoint(0, 0)).y();
  int lowest = -1;
  for (const QWidget* field : page.findChildren<QWidget*>()) {
    if (!field->isVisibleTo(&window) || !HoldsField(*field) || field->isAncestorOf(&control)) continue;
    lowest = std::max(lowest, field->mapTo(&page, QPoint(0, field->height())).y());
  }
  return lowest >= 0 && top >= lowest;
}

// What hides the control, or an empty text when it is in view: each frame around it shows the
// whole of it where it stands now, or a scroll bar of a page scrolled to another part brings the
// whole of it into view (unless it is the window's status or a command below the page's fields);
// and the window's place on its screen shows the whole of it.
QString Hider(const QWidget& control, const QWidget& window) {
  QRect rect = control.rect();
  const bool kept = IsStatus(control);
  for (const QWidget* inner = &control; inner != &window; inner = inner->parentWidget()) {
    const QWidget* outer = inner->parentWidget();
    if (!outer) return QStringLiteral("no window around it");
    const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
    if (area && area->viewport() == outer && !kept && !BelowEveryField(control, *inner, window) &&
        ScrollsIntoView(*area, rect)) {
      // Scrolled to, it stands where it is now, moved the least way into the view.
      const QRect moved = rect.translated(inner->pos());
      const QRect view = outer->rect();
      rect.moveTo(std::clamp(moved.x(), 0, std::max(0, view.width() - rect.width())),
                  std::clamp(moved.y(), 0, std::max(0, view.height() - rect.height())));
      continue;
    }
    rect.translate(inner->pos());
    if (!outer->rect().contains(rect))
      return QStringLiteral("%1 (%2) shows %3 of it")
          .arg(NameOf(*outer), RectText(outer->rect()), RectText(outer->rect().intersected(rect)));
  }
  const QScreen* screen = window.screen();
  if (!screen) return {};
  const QRect onScreen(window.mapToGlobal(rect.topLeft()), rect.size());
  if (!screen->availableGeometry().contains(onScreen))
    return QStringLiteral("the screen (%1) shows it at %2")
        .arg(RectText(screen->availableGeometry()), RectText(onScreen));
  return {};
}

}  // namespace

QStringList ControlsOutOfView(const QWidget& window) {
  QStringList hidden;
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->window() != &window || !MustBeInView(*control)) continue;
    const QString hider = Hider(*control, window);
    if (!hider.isEmpty())
      hidden << QStringLiteral("%1 %2 (%3): hidden by %4")
                    .arg(NameOf(*control), CaptionOf(*control), RectText(control->geometry()), hider);
  }
  return hidden;
}

}  // namespace amb::test
