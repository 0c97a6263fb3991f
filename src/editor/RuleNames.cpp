/*
 * Builds the name offered for a new rule and the marker of a removed one, and finds why an entered
 * name is refused: a clash with another entry, compared in upper case, is reported before a
 * problem with the name itself.
 */
#include "editor/RuleNames.h"

#include "common/ColumnLimits.h"
#include "common/rules/RuleRecord.h"

namespace amb {

namespace {

// A name the list cannot hold, whatever the other names are.
QString NameItselfRefusal(const QString& name, dm::ColumnUnits units) {
  // LongerThanColumn gives the reason text when the name overruns the 64-place column in the
  // library's units, and an empty text otherwise.
  if (const QString tooLong = LongerThanColumn(name, kMaxRuleNameLength, units); !tooLong.isEmpty())
    return QStringLiteral("The rule name %1 is %2").arg(name, tooLong);
  // Checked in upper case, so the marker is refused in any letter case.
  if (name.toUpper().contains(kDeletedRuleMarker))
    return QStringLiteral("A rule name cannot contain %1, which marks a removed rule")
        .arg(kDeletedRuleMarker);
  return {};
}

}  // namespace

QString RemovedRuleMarker(int position) {
  // A negative position gives no asterisks; position 2 gives "**DELETED**".
  const QString stars(std::max(position, 0), u'*');
  return stars + QStringLiteral("DELETED") + stars;
}

QString DefaultRuleName(const QString& userId, int ruleCount) {
  return QStringLiteral("%1 Rule %2").arg(userId, QString::number(ruleCount + 1));
}

QString NewRuleNameRefusal(const QStringList& ruleList, const QString& name, dm::ColumnUnits units) {
  for (const QString& entry : ruleList)
    if (entry.toUpper() == name.toUpper())
      return QStringLiteral("A rule with the name %1 already exists").arg(name);
  return NameItselfRefusal(name, units);
}

QString RenameRefusal(const QStringList& ruleList, int selected, const QString& name, dm::ColumnUnits units) {
  // The entry being renamed is skipped, so changing only its letter case passes.
  for (int i = 0; i < ruleList.size(); ++i)
    if (i != selected && ruleList[i].toUpper() == name.toUpper())
      return QStringLiteral("Another rule with the name %1 already exists").arg(name);
  return NameItselfRefusal(name, units);
}

}  // namespace amb
