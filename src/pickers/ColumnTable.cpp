/*
 * AliasCounter hands out two-letter aliases in order, each Take returning the current one and
 * stepping past it.
 */
#include "pickers/ColumnTable.h"

namespace amb {

QString AliasCounter::Take() {
  const QString alias = Current();
  Advance();
  return alias;
}

// "AZ" becomes "BA"; "AR" steps to "AS", which is skipped, giving "AT".
void AliasCounter::Advance() {
  do {
    if (second_ == u'Z') {
      first_ = QChar(first_.unicode() + 1);
      second_ = u'A';
    } else {
      second_ = QChar(second_.unicode() + 1);
    }
  } while (Current() == QLatin1String("AS") || Current() == QLatin1String("BY"));
}

}  // namespace amb
