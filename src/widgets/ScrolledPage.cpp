// Moves the page of a window too large for its screen into a scroll area, keeping its buttons and
// status in view below it.
#include "widgets/ScrolledPage.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "widgets/ControlBuilders.h"

namespace amb {

namespace {

constexpr char kAreaName[] = "ScreenFitArea";
constexpr char kStripName[] = "ScreenFitKept";
// The room around the page (a main window's menu bar), and the room a placed strip keeps below
// its lowest control.
constexpr char kChrome[] = "screenFitChrome";
constexpr char kStripMargin[] = "screenFitKeptMargin";

// Whether `control`, or a control inside it that is no window of its own (a drop-down list's
// popup is), is one of `Kinds`.
template <typename... Kinds>
bool Holds(const QWidget& control) {
  if ((qobject_cast<const Kinds*>(&control) || ...)) return true;
  for (const QObject* child : control.children()) {
    const auto* inner = qobject_cast<const QWidget*>(child);
    if (inner && !inner->isWindow() && Holds<Kinds...>(*inner)) return true;
  }
  return false;
}

bool HoldsList(const QWidget& control) {
  return Holds<QAbstractScrollArea>(control);
}

bool HoldsField(const QWidget& control) {
  return Holds<QAbstractScrollArea, QLineEdit, QComboBox, QAbstractSpinBox, QCheckBox, QRadioButton>(control);
}

// Of controls placed by their window: those wholly below the lowest control that holds a list (in
// a window without a list, a field), which are its buttons and status.
QList<QWidget*> KeptBelow(const QList<QWidget*>& controls) {
  for (bool (*holds)(const QWidget&) : {HoldsList, HoldsField}) {
    int lowest = -1;
    for (const QWidget* control : controls)
      if (holds(*control)) lowest = std::max(lowest, control->geometry().bottom());
    if (lowest < 0) continue;
    QList<QWidget*> kept;
    for (QWidget* control : controls)
      if (control->geometry().top() > lowest) kept << control;
    return kept;
  }
  return {};
}

bool ItemHolds(QLayoutItem& item) {
  if (const QWidget* control = item.widget()) return HoldsField(*control);
  if (QLayout* inner = item.layout())
    for (int i = 0; i < inner->count(); ++i)
      if (ItemHolds(*inner->itemAt(i))) return true;
  return false;
}

// Of a column laid out top to bottom: the items after the last that holds a field, a list or the
// column's stretch, which are its buttons and status.
int FirstKeptItem(const QLayout& layout) {
  const auto* column = qobject_cast<const QBoxLayout*>(&layout);
  if (!column || column->direction() != QBoxLayout::TopToBottom) return -1;
  int last = -1;
  for (int i = 0; i < column->count(); ++i)
    if (column->stretch(i) > 0 || ItemHolds(*column->itemAt(i))) last = i;
  return last >= 0 && last + 1 < column->count() ? last + 1 : -1;
}

QScrollArea* NewArea(QWidget* holder, const char* name) {
  // The page's controls take the keys, as in a window that does not scroll.
  QScrollArea* area = MakeHoldingArea(holder);
  area->setObjectName(QLatin1String(name));
  return area;
}

QScrollArea* StripOf(const QWidget& window) {
  const QWidget* holder = PageHolder(window);
  return holder ? holder->findChild<QScrollArea*>(QLatin1String(kStripName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// The page keeps room for a few lines of its text beside the strip: enough to see where it is and
// scroll it, whatever the strip takes at a large scale.
int LeastPageHeight(const QWidget& window) {
  constexpr int kLines = 4;
  return kLines * window.fontMetrics().height();
}

// How tall the kept items of the column stand, or 0 when it keeps none.
int KeptItemsHeight(const QLayout& column) {
  const int first = FirstKeptItem(column);
  if (first < 0) return 0;
  int height = column.contentsMargins().bottom();
  for (int i = first; i < column.count(); ++i)
    height += column.itemAt(i)->sizeHint().height() + column.spacing();
  return height;
}

// How tall the strip of the controls kept below the page stands, or 0 when it keeps none.
int KeptControlsHeight(const QList<QWidget*>& controls, int pageHeight) {
  const QList<QWidget*> kept = KeptBelow(controls);
  int top = pageHeight;
  for (const QWidget* control : kept) top = std::min(top, control->y());
  return pageHeight - top;
}

// Moves the kept items of the page's column into the strip's column.
void MoveKeptItems(QLayout& column, QWidget& strip) {
  const int first = FirstKeptItem(column);
  auto* kept = new QVBoxLayout(&strip);
  const QMargins margins = column.contentsMargins();
  kept->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
  kept->setSpacing(column.spacing());
  while (column.count() > first) {
    QLayoutItem* item = column.takeAt(first);
    if (QWidget* control = item->widget()) {
      kept->addWidget(control, 0, item->alignment());
      delete item;
    } else if (QLayout* inner = item->layout()) {
      inner->setParent(nullptr);
      kept->addLayout(inner);
    } else {
      kept->addItem(item);
    }
  }
}

// A frame narrowed to `width`, with what it holds that would pass its new edge.
void Narrow(QWidget& frame, int width) {
  const int cut = frame.width() - width;
  frame.resize(width, frame.height());
  for (QWidget* inner : frame.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!inner->isWindow() && inner->geometry().right() >= width)
      inner->resize(std::max(0, inner->width() - cut), inner->height());
}

// In a strip wider than the window's room, a frame that passes the room's edge is narrowed to it
// and a control that passes it goes to a row of its own below: every kept control stays in view,
// never scrolled across out of it.
void FitKeptToWidth(QList<QWidget*> kept, int width) {
  std::sort(kept.begin(), kept.end(), [](const QWidget* a, const QWidget* b) {
    return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
  });
  int left = width;
  int bottom = 0;
  for (const QWidget* control : kept) {
    left = std::min(left, control->x());
    bottom = std::max(bottom, control->geometry().bottom() + 1);
  }
  const int right = width;
  const int gap = std::max(1, std::min(left, bottom / 8));
  QPoint next(left, bottom + gap);
  int rowHeight = 0;
  for (QWidget* control : kept) {
    if (control->geometry().right() < right) continue;
    if (!control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) {
      Narrow(*control, right - control->x());
      continue;
    }
    if (next.x() > left && next.x() + control->width() > right)
      next = QPoint(left, next.y() + rowHeight + gap);
    control->move(next);
    next.rx() += control->width() + gap;
    rowHeight = std::max(rowHeight, control->height());
  }
}

// Moves the controls placed below the page's fields and lists into the strip, in the same places
// relative to the strip's top, and within the room's `width`.
void MoveKeptControls(const QList<QWidget*>& controls, QWidget& strip, int pageHeight, int width) {
  const QList<QWidget*> kept = KeptBelow(controls);
  int top = pageHeight;
  int bottom = 0;
  for (const QWidget* control : kept) {
    top = std::min(top, control->y());
    bottom = std::max(bottom, control->geometry().bottom() + 1);
  }
  for (QWidget* control : kept) {
    const bool shown = !control->isHidden();
    control->setParent(&strip);
    control->move(control->x(), control->y() - top);
    if (shown) control->show();
  }
  strip.setProperty(kStripMargin, std::max(0, pageHeight - bottom));
  FitKeptToWidth(kept, width);
}

int StripHeight(const QScrollArea& strip) {
  const QWidget* kept = strip.widget();
  if (kept->layout()) return kept->layout()->sizeHint().height();
  int bottom = 0;
  for (const QWidget* control : kept->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!control->isWindow()) bottom = std::max(bottom, control->geometry().bottom() + 1);
  return bottom + kept->property(kStripMargin).toInt();
}

}  // namespace

QWidget* PageHolder(const QWidget& window) {
  if (const auto* main = qobject_cast<const QMainWindow*>(&window)) return main->centralWidget();
  return const_cast<QWidget*>(&window);
}

QScrollArea* PageArea(const QWidget& window) {
  const QWidget* holder = PageHolder(window);
  return holder ? holder->findChild<QScrollArea*>(QLatin1String(kAreaName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void ScrollThePage(QWidget& window, const QSize& room) {
  QWidget* holder = PageHolder(window);
  if (!holder) return;
  if (auto* main = qobject_cast<QMainWindow*>(&window)) main->layout()->activate();
  const QSize natural = window.size();
  const QSize chrome = natural - holder->size();
  QWidget* focused = window.focusWidget();
  QList<QWidget*> controls;
  for (QWidget* control : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!control->isWindow()) controls << control;
  QLayout* layout = holder->layout();
  // Made inside the window, so that moving the controls into them keeps the order Tab takes.
  QScrollArea* area = NewArea(holder, kAreaName);
  auto* page = new QWidget(holder);
  QScrollArea* stripArea = NewArea(holder, kStripName);
  auto* strip = new QWidget(holder);
  if (layout) page->setLayout(layout);
  for (QWidget* control : controls) {
    const bool shown = !control->isHidden();
    if (control->parentWidget() == holder) control->setParent(page);
    if (shown) control->show();
  }
  page->resize(natural - chrome);
  // A strip that would leave the page too little room to see it scroll scrolls with it.
  const int keptHeight = layout ? KeptItemsHeight(*layout) : KeptControlsHeight(controls, page->height());
  if (keptHeight > 0 && keptHeight <= room.height() - chrome.height() - LeastPageHeight(window)) {
    if (layout) {
      MoveKeptItems(*layout, *strip);
    } else {
      MoveKeptControls(controls, *strip, page->height(), room.width());
    }
  }
  area->setWidget(page);
  stripArea->setWidget(strip);
  stripArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QObject::connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, stripArea->horizontalScrollBar(),
                   &QScrollBar::setValue);
  auto* outer = new QVBoxLayout(holder);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(area, 1);
  outer->addWidget(stripArea);
  stripArea->setVisible(!strip->children().isEmpty());
  area->show();
  window.setProperty(kChrome, chrome);
  if (focused && window.isAncestorOf(focused)) focused->setFocus(Qt::OtherFocusReason);
}

void SizeThePage(const QWidget& window, const QSize& natural) {
  QScrollArea* area = PageArea(window);
  if (!area) return;
  const QSize page = natural - window.property(kChrome).toSize();
  QScrollArea* strip = StripOf(window);
  const int kept = strip && !strip->isHidden() ? StripHeight(*strip) : 0;
  area->widget()->setMinimumSize(page.width(), page.height() - kept);
  if (kept > 0) {
    strip->widget()->setMinimumWidth(page.width());
    strip->setFixedHeight(kept);
  }
}

}  // namespace amb
