#include "mainwindow/OptionValues.h"

#include <climits>
#include <cmath>

#include "common/TextSemantics.h"

namespace amb {

namespace {

// The largest count a box of maxDigits digits holds (0: no digit limit).
long long LargestCount(int maxDigits) {
  if (maxDigits <= 0 || maxDigits >= 10) return INT_MAX;
  long long largest = 1;
  for (int i = 0; i < maxDigits; ++i) largest *= 10;
  return largest - 1;
}

}  // namespace

QString NormaliseCount(const QString& text, int maxDigits) {
  const double value = std::fabs(Val(text));
  if (std::isnan(value)) return QStringLiteral("0");
  const double largest = static_cast<double>(LargestCount(maxDigits));
  // Compared after rounding, so 9999.4 stays within a four-digit box and 9999.5 is capped.
  if (std::isinf(value) || std::round(value) > largest)
    return QString::number(static_cast<long long>(largest));
  return FormatWhole(value);
}

}  // namespace amb
