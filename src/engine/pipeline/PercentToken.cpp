/*
 * Cuts the token that a '%' opens out of a template or criteria text, closing it at a blank when
 * no '%' comes first. It also cuts a value down to a "%LEFT<n>%" or "%RIGHT<n>%" length.
 */
#include "engine/pipeline/PercentToken.h"

#include "common/TextSemantics.h"

namespace amb {

PercentToken TakePercentToken(QString& text, int open) {
  PercentToken taken;
  QString rest = text.mid(open + 1);
  int close = rest.indexOf(u'%');
  const int blank = rest.indexOf(u' ');
  // Example: text "a %NAME x%" with open 2 gives rest "NAME x%", with close 6 and blank 4. A '%'
  // goes in at the blank, so text becomes "a %NAME% x%", Token is "NAME" and After is " x%".
  if (blank >= 0 && (close < 0 || blank < close)) {
    rest.insert(blank, u'%');
    text = text.left(open + 1) + rest;
    close = blank;
    taken.ClosingAdded = true;
  }
  taken.Token = close < 0 ? rest : rest.left(close);
  taken.After = close < 0 ? QString() : rest.mid(close + 1);
  return taken;
}

bool ApplyLengthModifier(QString& value, QString& tail) {
  const QString trimmed = Trim(tail);
  const bool left = trimmed.startsWith(QLatin1String("%LEFT"));
  if (!left && !trimmed.startsWith(QLatin1String("%RIGHT"))) return false;
  tail = trimmed.mid(left ? 5 : 6);
  const int n = ValAsInt(tail);
  const int close = tail.indexOf(u'%');
  if (close >= 0) tail = tail.mid(close + 1);
  if (n > 0 && !value.isEmpty()) value = Trim(left ? LeftCharacters(value, n) : RightCharacters(value, n));
  return true;
}

}  // namespace amb
