#pragma once
// Loads the connected library's rules and general settings from TREL_SETTINGS into the rule store
// (RulesArray, RuleCount and the twelve settings of SharedState), replacing what it held.
#include <QString>

namespace amb {

struct SharedState;

void RetrieveRules(SharedState& state);

// The rule that files by author or by matter when a library has no rule of its own.
void AddDefaultRule(SharedState& state, const QString& library, bool hasMatterColumn);

}  // namespace amb
