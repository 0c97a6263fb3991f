#pragma once
// The indexes on PROFILE that a library's stored rules need: one for each rule, on the profile columns
// its templates and criteria name, by which a new folder's documents alike in those columns are found
// however many documents the library holds. Matched to the stored rules when rules are saved or
// imported and when the library is set up; the library's removal drops them. The program knows its
// own by their names alone, each the hash of the columns a rule it stored (or the default rule) names.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace amb {

struct SharedState;

// A PROFILE column of the library's data dictionary.
struct ProfileColumn {
  QString Name;
  int CmsType = 0;  // 4 number, 8 date, else text
  int Length = 0;   // of a text column
};

// The names a rule's texts give as profile columns, each once, in upper case, in the order named (the
// templates' before the criteria's): the first column of each "%...%" token's path (after the schema
// owner `owner` where it opens one) and each "PROFILE.<column>" of a custom link. Nothing is checked:
// the names are what the texts say.
QStringList NamedColumns(const QString& folderTemplate, const QString& emailTemplate, const QString& criteria,
                         const QString& owner);

// The columns of an index for `named`, in upper case: those the dictionary lists under a plain name
// (never a name only the rule gives), but for the keys, as many as both engines take in an index
// key; none where the set-up's own index serves as well.
QStringList IndexColumns(const QStringList& named, const std::vector<ProfileColumn>& dictionary);

QString RuleIndexName(const QStringList& columns);
QString RuleIndexStatement(const QStringList& columns);

// The indexes the connected library's rules need, by name, with their columns: those of the rules it
// stores, or the default rule's where it stores none; nothing when the rules or the data dictionary
// could not be read.
std::optional<QMap<QString, QStringList>> NeededRuleIndexes(SharedState& state);

// The names of the indexes the rules need now, for a change of the rules to hand to MatchRuleIndexes
// once it has replaced them; empty when they could not be read.
QStringList RuleIndexNames(SharedState& state);

// Those of the needed indexes the library's PROFILE lacks; nothing when it could not be told.
std::optional<QStringList> MissingRuleIndexes(SharedState& state);

// Makes each index the connected library's rules need where PROFILE lacks it, and drops each of
// `former` (the names the rules needed before a change) that none needs now: an index of another
// name is never ours to drop. True when each needed one is there and each former one is gone.
bool MatchRuleIndexes(SharedState& state, const QStringList& former = {});

// Drops each index the library's rules need; true when none of them is left.
bool DropRuleIndexes(SharedState& state);

}  // namespace amb
