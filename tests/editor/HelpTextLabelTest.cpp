// The editor's help text breaks a word wider than its room but never a template token that a line
// can hold.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "editor/window/HelpTextLabel.h"

using namespace amb;

namespace {

// The tokens of `text` that the lines cut, each as the text holds it.
QStringList BrokenTokens(const QStringList& lines) {
  static const QRegularExpression token(QStringLiteral("%[A-Za-z_][A-Za-z0-9_.]*%"));
  QList<qsizetype> ends;
  qsizetype at = 0;
  for (const QString& line : lines) ends << (at += line.size());
  QStringList broken;
  for (auto match = token.globalMatch(lines.join(QString())); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    for (const qsizetype end : ends)
      if (end > found.capturedStart() && end < found.capturedEnd()) broken << found.captured();
  }
  return broken;
}

TEST(HelpTextLabel, ATokenStaysWholeOnALineThatCanHoldIt) {
  const QString help = QStringLiteral(
      "You can use constant values (GROUP:DOCS_USERS = 0 or USER:PIKE = 45), and variables "
      "(%AUTHOR.PRIMARY_GROUP% = 127 or %TYPIST% = 31). A_WORD_LONGER_THAN_ANY_LINE_OF_THIS_LABEL ends.");
  HelpTextLabel label;
  label.setText(help);
  // The token goes onto its line with the bracket written against it.
  const int tokenWidth = label.fontMetrics().horizontalAdvance(QStringLiteral("(%AUTHOR.PRIMARY_GROUP%"));
  // From just wide enough for the longest token to twice that: every break point moves through it.
  for (int width = tokenWidth + 2; width <= 2 * tokenWidth; width += 3) {
    label.resize(width, label.heightForWidth(width));
    const QStringList lines = label.ShownLines();
    EXPECT_EQ(lines.join(QString()), help) << width;
    EXPECT_TRUE(BrokenTokens(lines).isEmpty()) << width << ": " << lines.join(u'|').toStdString();
    for (const QString& line : lines)
      EXPECT_FALSE(line.trimmed().endsWith(u'(')) << width << ": " << lines.join(u'|').toStdString();
    // The word without a token still breaks where the edge comes: no line is wider than the label.
    for (const QString& line : lines)
      EXPECT_LE(label.fontMetrics().horizontalAdvance(line.trimmed()), width) << line.toStdString();
  }
}

// Laid out in a layout, the label is never narrower than its widest token (its scroll area scrolls
// sideways instead); made narrower by hand, the token stands whole on a line of its own, and so
// does each of two tokens joined by a point.
TEST(HelpTextLabel, ATokenWiderThanTheLabelStandsWholeOnALineOfItsOwn) {
  HelpTextLabel label;
  for (const QString& text : {QStringLiteral("(%AUTHOR.PRIMARY_GROUP% = 127)"),
                              QStringLiteral("For instance, %MATTER.CLIENT_ID%.%MATTER.MATTER_ID%")}) {
    label.setText(text);
    EXPECT_GE(label.minimumSizeHint().width(),

              label.fontMetrics().horizontalAdvance(QStringLiteral("%MATTER.CLIENT_ID%")));
    const int width = label.fontMetrics().horizontalAdvance(QStringLiteral("%AUTHOR.PRI"));
    label.resize(width, label.heightForWidth(width));
    const QStringList lines = label.ShownLines();
    EXPECT_EQ(lines.join(QString()), text);
    EXPECT_TRUE(BrokenTokens(lines).isEmpty()) << lines.join(u'|').toStdString();
    // The bracket written against a token goes with it, never left alone on the line before.
    for (const QString& line : lines)
      EXPECT_FALSE(line.trimmed().endsWith(u'(')) << lines.join(u'|').toStdString();
  }
}

}  // namespace
