#pragma once
// A text the library's database holds, read from its UTF-8 bytes whole.
#include <QString>

namespace amb::dmsim {

// QString::fromUtf8 takes a leading U+FEFF for a byte order mark and drops it; in a value the
// engines keep it as the character it is.
inline QString TextOfUtf8(const char* bytes, qsizetype size) {
  QString text = QString::fromUtf8(bytes, size);
  if (size >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF')
    text.prepend(QChar(0xFEFF));
  return text;
}

}  // namespace amb::dmsim
