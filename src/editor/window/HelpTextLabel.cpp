// A help text wrapped at its words, or anywhere in a word too wide for its room.
#include "editor/window/HelpTextLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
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

bool InToken(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

// An opening bracket or quote written against a token goes with it onto its line.
qsizetype WithOpening(const QString& text, qsizetype start) {
  while (start > 0 && QStringLiteral("([{\"'").contains(text[start - 1])) --start;
  return start;
}

// The template token that `at` falls inside (a name, or names joined by points, between percent
// signs): where it begins and where it ends; {-1, -1} when `at` is not inside one.
std::pair<qsizetype, qsizetype> TokenAround(const QString& text, qsizetype at) {
  qsizetype start = at;
  while (start > 0 && InToken(text[start - 1])) --start;
  // A name begins with a letter, a digit or a line: the point between two tokens ("%A%.%B%") is none.
  if (start == 0 || text[start - 1] != u'%' || (start < text.size() && text[start] == u'.')) return {-1, -1};
  qsizetype end = at;
  while (end < text.size() && InToken(text[end])) ++end;
  // Right after a closing sign (no name on either side of `at`) is not inside.
  if (end == start || end == text.size() || text[end] != u'%') return {-1, -1};
  return {WithOpening(text, start - 1), end + 1};
}

// A line that starts with a token wider than the room is made as wide as the token, and ends
// before a token that follows it where that one would be cut.
void HoldWholeToken(QTextLine& line, const QString& text, qsizetype length, const QFont& font) {
  const qreal width = QFontMetricsF(font).horizontalAdvance(text.mid(line.textStart(), length)) + 1;
  line.setLineWidth(width);
  const auto [next, end] = TokenAround(text, line.textStart() + line.textLength());
  if (next > line.textStart()) line.setNumColumns(static_cast<int>(next - line.textStart()), width);
}

// How wide the widest template token of `text` is.
int WidestToken(const QString& text, const QFontMetrics& metrics) {
  int widest = 0;
  for (qsizetype at = text.indexOf(u'%'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'%', at + 1)) {
    qsizetype end = at + 1;
    while (end < text.size() && InToken(text[end])) ++end;
    if (end == at + 1 || end == text.size() || text[end] != u'%' || text[at + 1] == u'.') continue;
    const qsizetype start = WithOpening(text, at);
    widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end + 1 - start)));
    at = end;
  }
  return widest;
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
  const QString& laid = layout.text();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    // A token is not broken inside: the line ends before it, or a token wider than a line stands
    // whole on a line of its own, beyond the room (the label is as wide as its widest token).
    const auto [start, end] = TokenAround(laid, line.textStart() + line.textLength());
    if (start > line.textStart())
      line.setNumColumns(static_cast<int>(start - line.textStart()), std::max(1, width));
    else if (start == line.textStart())
      HoldWholeToken(line, laid, end - start, font());
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(height));
}

int HelpTextLabel::LineWidth(int roomWidth) const {
  // Wider than what shows of it (a token wider than its room), the label wraps its lines at the
  // edge that shows; only the wide token reaches beyond it.
  const QWidget* view = parentWidget();
  if (!view || view->width() <= 0) return roomWidth;
  return std::min(roomWidth, view->width() - (width() - contentsRect().width()) - 2 * margin());
}

QStringList HelpTextLabel::ShownLines() const {
  const QRect room = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  QTextLayout layout;
  LayOut(layout, LineWidth(room.width()));
  QStringList lines;
  for (int i = 0; i < layout.lineCount(); ++i)
    lines << layout.text().mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
  return lines;
}

QSize HelpTextLabel::minimumSizeHint() const {
  const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
  // A token is never broken: the label is at least as wide as its widest token, and its scroll area
  // scrolls sideways to it where its room is narrower.
  const int width = std::max(fontMetrics().averageCharWidth(), WidestToken(text(), fontMetrics()));
  return QSize(width, fontMetrics().height()).grownBy(margins);
}

QSize HelpTextLabel::sizeHint() const {
  const int width = std::max(minimumSizeHint().width(), QLabel::sizeHint().width());
  return {width, heightForWidth(width)};
}

int HelpTextLabel::heightForWidth(int width) const {
  const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
  QTextLayout layout;
  return LayOut(layout, LineWidth(width - margins.left() - margins.right())) + margins.top() +
         margins.bottom();
}

void HelpTextLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  QTextLayout layout;
  LayOut(layout, LineWidth(room.width()));
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  layout.draw(&painter, room.topLeft());
}

}  // namespace amb
