#include "engine/pipeline/PercentToken.h"

namespace amb {

PercentToken TakePercentToken(QString& text, int open) {
  PercentToken taken;
  QString rest = text.mid(open + 1);
  int close = rest.indexOf(u'%');
  const int blank = rest.indexOf(u' ');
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

}  // namespace amb
