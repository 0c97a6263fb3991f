// A check box whose caption wraps within the box's width.
#include "widgets/WrappingCheckBox.h"

#include <QEvent>
#include <QLayout>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace amb {

namespace {

constexpr int kCaptionFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

}  // namespace

WrappingCheckBox::WrappingCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Said of the box, so that what measures captions (the window checks) lets this one wrap.
  setProperty("captionWraps", true);
}

QRect WrappingCheckBox::CaptionRoom(const QSize& size) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  option.rect = QRect(QPoint(), size);
  QRect room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  room.setRight(option.rect.right());
  return room;
}

QSize WrappingCheckBox::minimumSizeHint() const {
  const QSize single = QCheckBox::minimumSizeHint();
  const QRect room = CaptionRoom(single);
  // The longest word must fit on its line.
  int word = 0;
  for (const QString& part : text().split(u' ', Qt::SkipEmptyParts))
    word = std::max(word, fontMetrics().size(Qt::TextShowMnemonic, part).width());
  return {single.width() - room.width() + word, single.height()};
}

bool WrappingCheckBox::hasHeightForWidth() const {
  return true;
}

int WrappingCheckBox::heightForWidth(int width) const {
  const QSize single = QCheckBox::sizeHint();
  const QRect room = CaptionRoom(QSize(width, single.height()));
  const int lines = fontMetrics().boundingRect(QRect(0, 0, room.width(), 0), kCaptionFlags, text()).height();
  // A caption of several lines keeps the room around it that one line has in its box, so that it
  // does not stand flush on the next control's caption.
  const int around = std::max(single.height() - room.height(), single.height() - fontMetrics().height());
  return std::max(single.height(), lines + around);
}

// Not every layout asks a box for its height at its width (a form layout does not): a box in a
// layout says it as its least height once it knows its width, and again when its text size
// changes. A box placed by hand keeps its size.
void WrappingCheckBox::KeepHeightForWidth() {
  const QLayout* layout = parentWidget() ? parentWidget()->layout() : nullptr;
  if (!layout || layout->indexOf(this) < 0) return;
  const int height = heightForWidth(width());
  if (minimumHeight() != height) setMinimumHeight(height);
}

void WrappingCheckBox::resizeEvent(QResizeEvent* event) {
  QCheckBox::resizeEvent(event);
  KeepHeightForWidth();
}

void WrappingCheckBox::changeEvent(QEvent* event) {
  QCheckBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) KeepHeightForWidth();
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  painter.drawControl(QStyle::CE_CheckBox, option);
  painter.drawItemText(CaptionRoom(size()), kCaptionFlags, option.palette, isEnabled(), caption,
                       QPalette::WindowText);
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

}  // namespace amb
