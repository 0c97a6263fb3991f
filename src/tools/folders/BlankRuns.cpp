#include "tools/folders/BlankRuns.h"

#include "common/TextSemantics.h"
#include "filing/FolderLookup.h"

namespace amb {

QString CollapseBlanks(const QString& name) {
  QString text = Trim(name);
  for (qsizetype pair = text.indexOf(QLatin1String("  ")); pair >= 0;
       pair = text.indexOf(QLatin1String("  "), pair))
    text.remove(pair, 1);
  return text;
}

QString CollapsedLinkName(const QString& linkName, const QString& profileName, dm::ColumnUnits units) {
  const QString own = CollapseBlanks(linkName);
  // The link's cut collapsed is the start of the profile's name collapsed, wherever the cut fell.
  if (!own.isEmpty() && CleanFolderName(profileName, units).startsWith(own))
    return DisplayNameOf(profileName, units);
  return own;
}

}  // namespace amb
