// The number and text conventions on any text and any number: reading a number a text begins
// with, the number formats, rounding and clamping.
#include <QString>
#include <cstring>

#include "common/TextSemantics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const double value = amb::Val(text);
  (void)amb::ValAsInt(text);
  (void)amb::Trim(text);
  (void)amb::FlagValue(text);
  double raw = 0;
  if (size >= sizeof(raw)) std::memcpy(&raw, data, sizeof(raw));
  for (const double v : {value, raw}) {
    (void)amb::FormatWhole(v);
    (void)amb::FormatUpToTwoDecimals(v);
    (void)amb::FormatTwoDigits(v);
    (void)amb::RoundHalfEven(v);
    (void)amb::ClampToInt(v);
  }
  return 0;
}
