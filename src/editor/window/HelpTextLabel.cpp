// A help text wrapped at its words, or anywhere in a word too wide for its room.
#include "editor/window/HelpTextLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace amb {

namespace {

// The text's line ends as the layout knows them.
QString WithLineSeparators(QString text) {
  text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  text.replace(u'\n', QChar::LineSeparator);
  text.replace(u'\r', QChar::LineSeparator);
  return text;
}

}  // namespace

HelpTextLabel::HelpTextLabel() {
  setWordWrap(true);
  // Said of the label, so that what measures texts (the window checks) takes its own measure.
  setProperty("wrapsAnywhere", true);
}

int HelpTextLabel::LayOut(QTextLayout& layout, int width) const {
  layout.setText(WithLineSeparators(text()));
  layout.setFont(font());
  QTextOption option(alignment());
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(height));
}

QSize HelpTextLabel::minimumSizeHint() const {
  const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
  return QSize(fontMetrics().averageCharWidth(), fontMetrics().height()).grownBy(margins);
}

QSize HelpTextLabel::sizeHint() const {
  const int width = std::max(minimumSizeHint().width(), QLabel::sizeHint().width());
  return {width, heightForWidth(width)};
}

int HelpTextLabel::heightForWidth(int width) const {
  const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
  QTextLayout layout;
  return LayOut(layout, width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

void HelpTextLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  QTextLayout layout;
  LayOut(layout, room.width());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  layout.draw(&painter, room.topLeft());
}

}  // namespace amb
