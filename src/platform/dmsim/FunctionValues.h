#pragma once
// Reading the arguments of a function a library connection registers, and giving its text result.
#include <sqlite3.h>

#include <QString>

#include "platform/dmsim/Utf8Text.h"

namespace amb::dmsim {

// An argument as text (a number as SQLite writes it); NULL reads as an empty text.
inline QString ArgText(sqlite3_value* v) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return text ? TextOfUtf8(text, sqlite3_value_bytes(v)) : QString();
}

inline void ResultText(sqlite3_context* ctx, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

}  // namespace amb::dmsim
