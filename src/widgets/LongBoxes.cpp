// Shortens a message box's text to what its screen holds, with the whole text in its details.
#include "widgets/LongBoxes.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QSize>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <climits>

namespace amb {

namespace {

// The width a message box wraps its text at: half its screen, and never more than 500 pixels, less
// its icon.
int WrapWidth(const QMessageBox& box, const QSize& room) {
  const int icon = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  return std::max(100, std::min(room.width() / 2, 500) - icon);
}

int TextHeight(const QMessageBox& box, const QString& text, int width) {
  return box.fontMetrics().boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, text).height();
}

// The first paragraphs (in a text of one paragraph, its first lines; in one line, its first words)
// that fit with `tail` after them.
QString Shortened(const QMessageBox& box, const QString& text, int width, int height, const QString& tail) {
  for (const QString& gap : {QStringLiteral("\n\n"), QStringLiteral("\n"), QStringLiteral(" ")}) {
    const QStringList parts = text.split(gap);
    if (parts.size() < 2) continue;
    QString kept;
    for (const QString& part : parts) {
      const QString longer = kept.isEmpty() ? part : kept + gap + part;
      if (TextHeight(box, longer + tail, width) > height) break;
      kept = longer;
    }
    if (!kept.isEmpty()) return kept + tail;
  }
  return tail.trimmed();
}

// The text as the box shows it: a text the box reads as markup, as the words it shows.
QString ShownText(const QMessageBox& box) {
  const QString text = box.text();
  const Qt::TextFormat format = box.textFormat();
  if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text))) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

}  // namespace

void KeepLongBoxOnScreen(QMessageBox& box, const QSize& room) {
  if (room.isEmpty()) return;
  const QString text = ShownText(box);
  const int width = WrapWidth(box, room);
  const int height = room.height() / 2;
  if (TextHeight(box, text, width) <= height) return;
  // The details the box had already follow its whole text.
  const QString details = box.detailedText();
  box.setTextFormat(Qt::PlainText);
  box.setText(Shortened(box, text, width, height, QStringLiteral("\n\n(The rest is under Show Details...)")));
  box.setDetailedText(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
}

}  // namespace amb
