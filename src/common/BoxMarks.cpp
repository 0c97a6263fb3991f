// The marks a box shows for the characters it cannot show as they stand.
#include "common/BoxMarks.h"

#include <optional>

#include "common/VisibleText.h"

namespace amb {

namespace {

// A mark is the text between these two brackets; a bracket "⟦" that is part of the text is itself
// marked, so that it is not read back as the start of a mark.
constexpr char16_t kOpen = 0x27E6;   // ⟦
constexpr char16_t kClose = 0x27E7;  // ⟧

struct NamedMark {
  char32_t Character;
  const char* Name;
};

constexpr NamedMark kNamed[] = {{0x0D, "CR"},   {0x0A, "LF"},   {0x09, "TAB"},
                                {0xA0, "NBSP"}, {0x2028, "LS"}, {0x2029, "PS"}};

bool NonCharacter(char32_t c) {
  // Noncharacters are U+FDD0 to U+FDEF and the last two code points of each plane; for example
  // 0x1FFFF & 0xFFFE gives 0xFFFE.
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// A character that a text box shows as itself and gives back unchanged.
bool ShownAsItStands(char32_t c) {
  if (!ReadsAsItselfOnALine(c) || c == kOpen || c == 0xFFFC || NonCharacter(c)) return false;
  // Below 0xA0 the category test is skipped; from 0xA0 up, any space separator is marked, NBSP at
  // 0xA0 among them.
  return c < 0xA0 || QChar::category(c) != QChar::Separator_Space;
}

QString Mark(char32_t c) {
  for (const NamedMark& named : kNamed)
    if (named.Character == c) return QChar(kOpen) + QLatin1String(named.Name) + QChar(kClose);
  // The hex is zero-padded to 4 digits below 0x10000 and to 6 above: 0x200B gives "⟦U+200B⟧", and
  // 0x1F600 gives "⟦U+01F600⟧".
  return QChar(kOpen) + QStringLiteral("U+") +
         QString::number(c, 16).toUpper().rightJustified(c < 0x10000 ? 4 : 6, u'0') + QChar(kClose);
}

// The character a mark's inside names; nothing when it names none.
std::optional<char32_t> MarkedCharacter(QStringView inside) {
  for (const NamedMark& named : kNamed)
    if (inside == QLatin1String(named.Name)) return named.Character;
  // Only 4 to 6 digits after "U+" are accepted, the widths Mark writes; digits must be uppercase,
  // as Mark writes them.
  if (!inside.startsWith(u"U+") || inside.size() < 6 || inside.size() > 8) return std::nullopt;
  char32_t code = 0;
  for (const QChar digit : inside.mid(2)) {
    const char16_t d = digit.unicode();
    const int value = d >= u'0' && d <= u'9' ? d - u'0' : d >= u'A' && d <= u'F' ? d - u'A' + 10 : -1;
    if (value < 0) return std::nullopt;
    code = code * 16 + static_cast<char32_t>(value);
  }
  // Six hex digits can reach 0xFFFFFF, so anything beyond the last code point, 0x10FFFF, reads as
  // no mark.
  if (code > 0x10FFFF) return std::nullopt;
  return code;
}

QString Character(char32_t c) {
  // A lone surrogate stands alone, as it stood in the text.
  if (c >= 0xD800 && c <= 0xDFFF) return QString(QChar(static_cast<char16_t>(c)));
  // fromUcs4 with a count of 1 turns a code point above 0xFFFF into its surrogate pair.
  return QString::fromUcs4(&c, 1);
}

}  // namespace

QString MarkedForBox(const QString& text) {
  return EachCharacterShown(text, ShownAsItStands, Mark);
}

QString UnmarkedFromBox(const QString& shown) {
  // A text holding no "⟦" has no marks, so it is returned unchanged without being copied.
  if (!shown.contains(QChar(kOpen))) return shown;
  QString text;
  text.reserve(shown.size());
  qsizetype i = 0;
  while (i < shown.size()) {
    const qsizetype open = shown.indexOf(QChar(kOpen), i);
    if (open < 0) break;
    // Searching after the opening bracket means a "⟧" that comes earlier in the text never closes
    // a mark.
    const qsizetype close = shown.indexOf(QChar(kClose), open + 1);
    text += QStringView(shown).sliced(i, open - i);
    const std::optional<char32_t> c =
        close < 0 ? std::nullopt : MarkedCharacter(QStringView(shown).sliced(open + 1, close - open - 1));
    if (c) {
      text += Character(*c);
      i = close + 1;
    } else {
      // With no closing bracket, or an inside that names no character, the "⟦" is kept as text and
      // the scan goes on from the character after it.
      text += QChar(kOpen);
      i = open + 1;
    }
  }
  // The text after the last mark, or after the last "⟦" that was kept as text, is appended
  // unchanged.
  text += QStringView(shown).sliced(i);
  return text;
}

}  // namespace amb
