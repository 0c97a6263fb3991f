// Rows of tab buttons that take as many lines as their captions need, and the pages below them.
#include "editor/window/TabRows.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace amb {

namespace {

// Where a frame's title ends, with a quarter of a line below it: rows standing higher would cover
// it or crowd it.
int TitleBottom(const QGroupBox& frame) {
  if (frame.title().isEmpty()) return 0;
  QStyleOptionGroupBox option;
  option.initFrom(&frame);
  option.text = frame.title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect title =
      frame.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &frame);
  return title.top() + frame.fontMetrics().height() + frame.fontMetrics().height() / 4;
}

}  // namespace

TabRows::TabRows(QTabBar* bar, int perRow, const QRect& place, QGroupBox* frame)
    : QWidget(bar->parentWidget()),
      bar_(bar),
      perRow_(perRow),
      place_(place),
      frame_(frame),
      designedPoints_((frame ? static_cast<QWidget*>(frame) : bar)->font().pointSizeF()) {
  setObjectName(bar->objectName() + QStringLiteral("Rows"));
  setProperty("placesItself", true);
  // The frame's title and the room the rows have grow with the frame's text.
  if (frame_) frame_->installEventFilter(this);
  setStyleSheet(QStringLiteral(
      "QToolButton { border: 1px solid gray; border-bottom: none; border-top-left-radius: 3px; "
      "border-top-right-radius: 3px; padding: 0px 4px; background: palette(button); }"
      "QToolButton:checked { background: palette(base); font-weight: bold; }"));
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < bar->count(); ++i) {
    auto* tab = new QToolButton(this);
    tab->setObjectName(bar->objectName() + QStringLiteral("Tab") + QString::number(i + 1));
    tab->setText(bar->tabText(i));
    tab->setCheckable(true);
    tab->setChecked(i == bar->currentIndex());
    group->addButton(tab, i);
    tab->installEventFilter(this);
    tabs_ << tab;
    connect(tab, &QToolButton::clicked, bar, [bar, i] { emit bar->tabBarClicked(i); });
  }
  connect(bar, &QTabBar::currentChanged, group, [group](int index) {
    if (QAbstractButton* tab = group->button(index)) tab->setChecked(true);
  });
  connect(group, &QButtonGroup::buttonToggled, this, [this] { TakeTheTabOnTheChosen(); });
  TakeTheTabOnTheChosen();
  bar->hide();
  Arrange();
}

void TabRows::AddPage(QWidget* page) {
  pages_.removeIf([page](const auto& known) { return known.first == page; });
  page->setProperty("placesItself", true);
  // Remembered as designed, at the text's size the window was designed for.
  const double scale = Scale();
  const auto designed = [scale](int pixels) { return static_cast<int>(std::lround(pixels / scale)); };
  const QRect now = page->geometry();
  pages_.append({page, QRect(QPoint(designed(now.left()), designed(now.top())),
                             QPoint(designed(now.right() + 1) - 1, designed(now.bottom() + 1) - 1))});
  Arrange();
}

void TabRows::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) Arrange();
}

bool TabRows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FontChange && (tabs_.contains(watched) || watched == frame_)) Arrange();
  if (event->type() == QEvent::KeyPress && tabs_.contains(watched))
    return ChooseBeside(static_cast<QToolButton*>(watched), static_cast<QKeyEvent*>(event)->key());
  return QWidget::eventFilter(watched, event);
}

// The rows are one stop for Tab, as a tab strip is: the chosen tab's.
void TabRows::TakeTheTabOnTheChosen() {
  for (QToolButton* tab : tabs_) tab->setFocusPolicy(tab->isChecked() ? Qt::TabFocus : Qt::NoFocus);
}

// An arrow chooses the tab beside the chosen one, as a click on it does, and the focus goes with it.
bool TabRows::ChooseBeside(QToolButton* from, int key) {
  const int step = key == Qt::Key_Left || key == Qt::Key_Up      ? -1
                   : key == Qt::Key_Right || key == Qt::Key_Down ? 1
                                                                 : 0;
  if (step == 0) return false;
  const qsizetype chosen = tabs_.indexOf(from);
  const qsizetype next = chosen + step;
  if (chosen < 0 || next < 0 || next >= tabs_.size()) return true;
  tabs_[next]->click();
  for (QToolButton* tab : tabs_)
    if (tab->isChecked()) tab->setFocus(Qt::TabFocusReason);
  return true;
}

int TabRows::BoldExtra(const QToolButton* tab) const {
  QFont bold = tab->font();
  bold.setBold(true);
  return std::max(0, QFontMetrics(bold).horizontalAdvance(tab->text()) -
                         tab->fontMetrics().horizontalAdvance(tab->text()));
}

double TabRows::Scale() const {
  const QWidget& measured = frame_ ? static_cast<const QWidget&>(*frame_) : *this;
  const double points = measured.font().pointSizeF();
  const double fontScale = points > 0 && designedPoints_ > 0 ? points / designedPoints_ : 1;
  return std::max(1.0, fontScale * measured.logicalDpiY() / 96.0);
}

// The edges are scaled, so that the pages still meet the rows' edges.
QRect TabRows::Scaled(const QRect& designed) const {
  const double scale = Scale();
  const auto times = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
  const int left = times(designed.left());
  const int top = times(designed.top());
  return {left, top, times(designed.left() + designed.width()) - left,
          times(designed.top() + designed.height()) - top};
}

void TabRows::Arrange() {
  const QRect place = Scaled(place_);
  delete layout();
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(1);
  QHBoxLayout* line = nullptr;
  int used = 0;
  int bolder = 0;  // one tab of a row, the chosen one, is bold
  int inLine = 0;
  int rowHeight = 0;
  for (QToolButton* tab : tabs_) {
    const int width = tab->sizeHint().width();
    const int extra = BoldExtra(tab);
    if (!line || inLine == perRow_ || used + width + std::max(bolder, extra) > place.width()) {
      if (line) line->addStretch();
      line = new QHBoxLayout;
      line->setSpacing(0);
      lines->addLayout(line);
      used = 0;
      bolder = 0;
      inLine = 0;
    }
    line->addWidget(tab);
    used += width;
    bolder = std::max(bolder, extra);
    ++inLine;
    rowHeight = std::max(rowHeight, tab->sizeHint().height());
  }
  if (line) line->addStretch();
  const int top = std::max(place.top(), frame_ ? TitleBottom(*frame_) : 0);
  const int rows = lines->count();
  const int height = std::max(place.bottom() + 1 - top, rows * rowHeight + (rows - 1) * lines->spacing());
  setGeometry(place.left(), top, place.width(), height);
  // The pages keep their bottom edge and give the rows what they took beyond their place.
  const int extra = std::max(0, top + height - (place.bottom() + 1));
  for (const auto& [page, designed] : pages_) page->setGeometry(Scaled(designed).adjusted(0, extra, 0, 0));
}

}  // namespace amb
