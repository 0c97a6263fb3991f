#pragma once
// Text as the libraries' database engines change and measure it, for the program's texts that are
// compared with what an engine's function made of a column or are cut to a column's width.
#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "platform/dm/DmSqlObject.h"

namespace amb::dm {

// The text upper-cased as the engines' UPPER does it: each character by its own simple case mapping,
// so that no character becomes two ("ß" stays "ß", where Qt's full mapping gives "SS") and the text
// keeps its length.
inline QString EngineUpper(const QString& text) {
  QString upper;
  upper.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {
    const char32_t u = QChar::toUpper(c);
    if (QChar::requiresSurrogates(u)) {
      upper.append(QChar(QChar::highSurrogate(u)));
      upper.append(QChar(QChar::lowSurrogate(u)));
    } else {
      upper.append(QChar(static_cast<char16_t>(u)));
    }
  }
  return upper;
}

// How an engine's text column counts a text's length: SQL Server's in UTF-16 units (a character
// beyond the first plane takes two places), Oracle's in characters.
enum class ColumnUnits { Utf16, Characters };

inline ColumnUnits EngineColumnUnits(int engine) {
  return IsOracleVendor(engine) ? ColumnUnits::Characters : ColumnUnits::Utf16;
}

// The first whole characters of `text` that fit `places` places of a column counting in `units`: a
// character beyond the first plane is never split, and a mark combining with the last character kept
// would be lost, so the character goes with it.
inline QString LeftInColumn(const QString& text, int places, ColumnUnits units) {
  qsizetype end = 0;
  int taken = 0;
  while (end < text.size()) {
    const bool pair = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
    const int width = pair && units == ColumnUnits::Utf16 ? 2 : 1;
    if (taken + width > places) break;
    taken += width;
    end += pair ? 2 : 1;
  }
  if (end >= text.size()) return text;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  characters.setPosition(end);
  if (!characters.isAtBoundary()) end = std::max<qsizetype>(characters.toPreviousBoundary(), 0);
  return text.left(end);
}

}  // namespace amb::dm
