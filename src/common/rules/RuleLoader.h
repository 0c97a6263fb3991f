#pragma once
// Loads the connected library's rules and general settings from TREL_SETTINGS into the rule store
// (RulesArray, RuleCount and the twelve settings of SharedState), replacing what it held.
#include <QString>
#include <QStringList>
#include <optional>

#include "common/rules/RuleRecord.h"

namespace amb {

struct SharedState;

void RetrieveRules(SharedState& state);

// The library the rules in memory were loaded from, and its rule and settings rows as the load read
// them (ReadRuleRowLines' lines).
struct LoadedRuleRows {
  QString Library;
  QStringList Lines;
};
// Nothing when no load of this state's rules read them, or a later load replaced those rules.
std::optional<LoadedRuleRows> RowsOfLoadedRules(const SharedState& state);
// The library the rules were loaded from now holds `lines`: the rules in memory were saved to it.
void RulesRowsWritten(SharedState& state, QStringList lines);

// The connected library's rule and settings rows as the loader reads them, one line per row, in an
// order of their own; nothing when they could not be read. Equal lists mean no row was added,
// removed or changed in between.
std::optional<QStringList> ReadRuleRowLines(SharedState& state);
// The line of one such row; a NULL column is given as empty text.
QString RuleRowLine(const QString& section, const QString& key, const QString& text, const QString& number);
// Sorts lines as ReadRuleRowLines gives them.
void SortRuleRowLines(QStringList& lines);

// The rule that files by author or by matter when a library has no rule of its own.
RuleRecord DefaultRule(const SharedState& state, const QString& library, bool hasMatterColumn);
void AddDefaultRule(SharedState& state, const QString& library, bool hasMatterColumn);

}  // namespace amb
