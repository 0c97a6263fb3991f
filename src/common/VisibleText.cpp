/*
 * Decides, character by character, whether text reads as itself on a log line, writes what does
 * not as visible escapes, and tells whether a text shows anything at all. VisibleText hands
 * EachCharacterShown a test that also refuses the backslash, along with the escape writer.
 * EachCharacterShown joins surrogate pairs before testing, so characters above U+FFFF are judged
 * whole.
 */
#include "common/VisibleText.h"

#include <algorithm>

namespace amb {

namespace {

// A character of a well-formed text that reads as itself on a line; a backslash would read as the
// start of an escape.
bool ShownAsWritten(char32_t c) {
  return c != u'\\' && ReadsAsItselfOnALine(c);
}

QString Escaped(char32_t c) {
  switch (c) {
    case u'\\':
      return QStringLiteral("\\\\");
    case u'\r':
      return QStringLiteral("\\r");
    case u'\n':
      return QStringLiteral("\\n");
    case u'\t':
      return QStringLiteral("\\t");
    default:
      // Any other character becomes \x with upper-case hex, zero-padded by range: U+1B gives \x1B,
      // U+202E gives \x202E, and a code point of 0x10000 or more gets six digits.
      return QStringLiteral("\\x") + QString::number(c, 16).toUpper().rightJustified(c < 0x100     ? 2
                                                                                     : c < 0x10000 ? 4
                                                                                                   : 6,
                                                                                     u'0');
  }
}

}  // namespace

bool ReadsAsItselfOnALine(char32_t c) {
  // C0 controls, DEL and C1 controls are refused outright; what remains below 0xA0 is printable
  // ASCII and needs no category lookup.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c < 0xA0) return true;
  switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return false;
    default:
      return true;
  }
}

bool NothingVisible(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    const QChar::Category category = QChar::category(c);
    if (!QChar::isSpace(c) && category != QChar::Other_Control && category != QChar::Other_Format)
      return false;
  }
  // An empty text also reaches this line, so it counts as showing nothing.
  return true;
}

QString EachCharacterShown(const QString& text, bool (*asItStands)(char32_t), QString (*written)(char32_t)) {
  // Most texts hold nothing to show otherwise: they are kept as they are, without a copy.
  if (std::all_of(text.begin(), text.end(), [&](QChar c) { return asItStands(c.unicode()); })) return text;
  // The all_of test above looks at single code units, and a lone surrogate half is refused. A text
  // holding any character above U+FFFF is therefore rebuilt here, even when nothing in it changes.
  QString shown;
  shown.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (pair) c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    if (asItStands(c))
      shown += pair ? text.sliced(i, 2) : QString(text.at(i));
    else
      shown += written(c);
    if (pair) ++i;
  }
  return shown;
}

QString VisibleText(const QString& text) {
  return EachCharacterShown(text, ShownAsWritten, Escaped);
}

}  // namespace amb
