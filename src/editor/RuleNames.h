#pragma once
// Rule names: the marker of a removed rule, the name offered for a new rule, and the checks a
// name entered for a new or renamed rule must pass.
#include <QString>
#include <QStringList>

#include "platform/dm/EngineText.h"

namespace amb {

// The rows of a rule carry its name in a key column of 64 places, counted as the library's engine
// counts them.
inline constexpr int kMaxRuleNameLength = 64;

// p asterisks, "DELETED", p asterisks: the name a rule at position p gets when it is removed.
QString RemovedRuleMarker(int position);
// "<user> Rule <n>" with n the number the new rule will have.
QString DefaultRuleName(const QString& userId, int ruleCount);

// Why `name` (trimmed, not empty) cannot name a new rule in a library counting in `units`, or empty
// when it can. Every entry of the list counts, removed rules included; letter case does not.
QString NewRuleNameRefusal(const QStringList& ruleList, const QString& name, dm::ColumnUnits units);
// The same for renaming entry `selected` (from 0), whose own name in another case is allowed.
QString RenameRefusal(const QStringList& ruleList, int selected, const QString& name, dm::ColumnUnits units);

}  // namespace amb
