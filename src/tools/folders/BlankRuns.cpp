#include "tools/folders/BlankRuns.h"

#include "common/TextSemantics.h"

namespace amb {

QString CollapseBlanks(const QString& name) {
  QString text = Trim(name);
  for (qsizetype pair = text.indexOf(QLatin1String("  ")); pair >= 0;
       pair = text.indexOf(QLatin1String("  "), pair))
    text.remove(pair, 1);
  return text;
}

}  // namespace amb
