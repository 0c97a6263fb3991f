#pragma once
// Text as the libraries' database engines change it, for the program's texts that are compared with
// what an engine's function made of a column.
#include <QString>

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

}  // namespace amb::dm
