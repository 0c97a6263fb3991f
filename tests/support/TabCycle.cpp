// Presses Tab round a window and Shift-Tab back, and names the stops where typing goes nowhere or
// that stay out of sight, the controls that keep the Tab, the buttons never reached and a way back
// that is not the way round.
#include "TabCycle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <algorithm>

namespace amb::test {

namespace {

// More stops than any window has: a walk this long has lost its way.
constexpr int kMostStops = 200;

QString NameOf(const QWidget* control) {
  if (!control) return QStringLiteral("(nothing)");
  if (!control->objectName().isEmpty()) return control->objectName();
  const QString kind = QString::fromLatin1(control->metaObject()->className());
  const QWidget* parent = control->parentWidget();
  while (parent && parent->objectName().isEmpty()) parent = parent->parentWidget();
  return parent ? kind + QStringLiteral(" in ") + parent->objectName() : kind;
}

bool IsInputOrAction(const QWidget& control) {
  if (qobject_cast<const QAbstractButton*>(&control) || qobject_cast<const QLineEdit*>(&control) ||
      qobject_cast<const QComboBox*>(&control) || qobject_cast<const QAbstractSpinBox*>(&control) ||
      qobject_cast<const QAbstractItemView*>(&control) || qobject_cast<const QTabBar*>(&control) ||
      qobject_cast<const QAbstractSlider*>(&control) || qobject_cast<const QTextEdit*>(&control) ||
      qobject_cast<const QPlainTextEdit*>(&control))
    return true;
  if (const auto* frame = qobject_cast<const QGroupBox*>(&control)) return frame->isCheckable();
  if (const auto* label = qobject_cast<const QLabel*>(&control))
    return label->textInteractionFlags() & (Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByKeyboard);
  return false;
}

// The control itself, or the control it is part of (a drop-down list's or a spin box's field).
bool TakesInputOrActs(const QWidget& control) {
  const QWidget* parent = control.parentWidget();
  return IsInputOrAction(control) || (parent && !control.isWindow() && IsInputOrAction(*parent));
}

// A button that is part of another control (a list's corner, a tab strip's arrows) is reached with it.
bool PartOfAnotherControl(const QAbstractButton& button, const QWidget& window) {
  for (const QWidget* parent = button.parentWidget(); parent && parent != &window;
       parent = parent->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(parent) || qobject_cast<const QTabBar*>(parent) ||
        qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent))
      return true;
  return false;
}

// The buttons that stand for one choice among several with `button` (tabs, options).
QList<const QAbstractButton*> ChoicesWith(const QAbstractButton& button) {
  QList<const QAbstractButton*> choices;
  if (const QButtonGroup* group = button.group(); group && group->exclusive()) {
    for (const QAbstractButton* member : group->buttons()) choices << member;
  } else if (button.autoExclusive() && button.parentWidget()) {
    for (const QAbstractButton* sibling :
         button.parentWidget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
      if (sibling->autoExclusive()) choices << sibling;
  }
  return choices;
}

// Of buttons that stand for one choice among several, one stop reaches them all: the arrows move
// among them.
bool Reached(const QAbstractButton& button, const QList<QWidget*>& stops) {
  if (stops.contains(&button)) return true;
  for (const QAbstractButton* choice : ChoicesWith(button))
    if (stops.contains(choice)) return true;
  return false;
}

// As the window system gives the key: a control that types a Tab keeps it, where a key sent by the
// program would move the focus all the same.
void PressTab(QWidget& window, bool back) {
  QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
  if (back) {
    QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
  } else {
    QTest::keyClick(target, Qt::Key_Tab);
  }
}

QString RectText(const QRect& rect) {
  return QStringLiteral("%1x%2 at %3,%4")
      .arg(QString::number(rect.width()), QString::number(rect.height()), QString::number(rect.x()),
           QString::number(rect.y()));
}

// Whether a frame's extent from `outer` to `outerEnd` shows a stop's from `start` to `end`: its
// start, or as much of it as the frame holds.
bool Sees(int start, int end, int outer, int outerEnd) {
  const int shown = std::min(end, outerEnd) - std::max(start, outer);
  return (start >= outer && start < outerEnd) || shown == outerEnd - outer;
}

// Where a stop that took the focus stands out of sight: a frame around it (a part of the window
// scrolled to another place) shows neither its start nor as much of it as the frame holds. Empty
// when the user sees it.
QString OutOfSight(const QWidget& stop, const QWidget& window) {
  QRect rect = stop.rect();
  for (const QWidget* inner = &stop; inner != &window; inner = inner->parentWidget()) {
    const QWidget* outer = inner->parentWidget();
    if (!outer) break;
    rect.translate(inner->pos());
    const QRect room = outer->rect();
    if (!Sees(rect.left(), rect.right() + 1, room.left(), room.right() + 1) ||
        !Sees(rect.top(), rect.bottom() + 1, room.top(), room.bottom() + 1)) {
      const QRect shown = rect.intersected(room);
      return QStringLiteral("%1 (%2) shows %3 of it, at %4 in the window")
          .arg(NameOf(outer), RectText(room), shown.isEmpty() ? QStringLiteral("nothing") : RectText(shown),
               RectText(QRect(stop.mapTo(&window, QPoint(0, 0)), stop.size())));
    }
    rect = rect.intersected(room);
  }
  return {};
}

// Every stop comes into view as it takes the focus, or the user types, or turns a tab with the
// arrows, where nothing shows it.
void ExpectInSight(const QWidget* from, const QWidget* to, const QWidget& window, bool back,
                   QStringList& faults) {
  if (!to || to == &window) return;
  if (const QString hider = OutOfSight(*to, window); !hider.isEmpty())
    faults << QStringLiteral("%1 from %2 takes the focus to %3 out of sight: %4")
                  .arg(back ? QStringLiteral("Shift-Tab") : QStringLiteral("Tab"), NameOf(from), NameOf(to),
                       hider);
}

// The stops Tab takes from the focus round to it again, in order.
QList<QWidget*> WalkRound(QWidget& window, QStringList& faults) {
  if (!window.focusWidget()) PressTab(window, false);
  QWidget* start = window.focusWidget();
  if (!start) return {};
  QList<QWidget*> stops{start};
  for (int i = 0; i < kMostStops; ++i) {
    QWidget* from = window.focusWidget();
    PressTab(window, false);
    QWidget* to = window.focusWidget();
    ExpectInSight(from, to, window, false, faults);
    if (to == from) {
      if (stops.size() > 1) faults << NameOf(from) + QStringLiteral(" keeps the Tab");
      break;
    }
    if (to == start) break;
    if (stops.contains(to)) {
      faults << QStringLiteral("Tab goes round from %1 without coming back to %2")
                    .arg(NameOf(to), NameOf(start));
      break;
    }
    stops << to;
  }
  return stops;
}

// Shift-Tab from the start meets the stops in the opposite order.
void WalkBack(QWidget& window, const QList<QWidget*>& stops, QStringList& faults) {
  for (qsizetype i = stops.size() - 1; i >= 0 && stops.size() > 1; --i) {
    QWidget* from = window.focusWidget();
    PressTab(window, true);
    QWidget* to = window.focusWidget();
    ExpectInSight(from, to, window, true, faults);
    if (to != stops[i]) {
      faults << QStringLiteral("Shift-Tab from %1 goes to %2, not back to %3")
                    .arg(NameOf(from), NameOf(to), NameOf(stops[i]));
      return;
    }
  }
}

}  // namespace

QStringList TabCycleFaults(QWidget& window) {
  // The keys go to the window the user works in: the active one, whose controls are told as they
  // take the focus.
  // A window shown again keeps the window system's focus without being made active again.
  if (!window.isActiveWindow()) QApplication::setActiveWindow(&window);
  if (!window.isActiveWindow()) return {QStringLiteral("the window never became active")};
  const QPointer<QWidget> before = window.focusWidget();
  QStringList faults;
  const QList<QWidget*> stops = WalkRound(window, faults);
  if (faults.isEmpty()) WalkBack(window, stops, faults);
  // A window without a control that takes the keys takes them itself (a splash closed by a key).
  for (const QWidget* stop : stops)
    if (stop != &window && !TakesInputOrActs(*stop))
      faults << QStringLiteral("Tab stops at %1, where typing goes nowhere").arg(NameOf(stop));
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (button->isVisible() && button->isEnabled() && !button->window()->isHidden() &&
        button->window() == &window && !PartOfAnotherControl(*button, window) && !Reached(*button, stops))
      faults << QStringLiteral("Tab never reaches %1").arg(NameOf(button));
  if (before) before->setFocus(Qt::OtherFocusReason);
  return faults;
}

}  // namespace amb::test
