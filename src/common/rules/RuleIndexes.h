#pragma once
// The indexes on PROFILE that a library's stored rules need: one for each rule, on the profile columns
// its templates and criteria name, by which a new folder's documents alike in those columns are found
// however many documents the library holds. Matched to the stored rules when rules are saved or
// imported and when the library is set up; the library's removal drops them. Each is named by the hash
// of the columns a rule it stored (or the default rule) names, and the program knows its own by that
// name with its definition: on PROFILE, those columns in that order, not unique. Another's index of
// such a name is said once by each command that meets it, and never dropped nor taken for the program's.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/sql/OwnIndexes.h"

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

// The names of the indexes the rules need now; empty when they could not be read.
QStringList RuleIndexNames(SharedState& state);

struct RuleIndexesFound {
  QStringList Missing;             // the names of the needed indexes nobody made
  std::vector<IndexShape> Others;  // another's indexes under the names of needed ones
};

// The needed indexes the library lacks, and another's under their names; nothing when it could not be
// told.
std::optional<RuleIndexesFound> FindRuleIndexes(SharedState& state);

// What the library does without a rule's index.
QString RuleIndexWithoutIt();

// Makes each index the connected library's rules need where nothing stands under its name, and drops
// each of the program's that the rules stored before a change needed (`formerRows`: their rows as
// ReadRuleRowLines gave them) and the default rule's, where no rule needs it now. Another's index under
// such a name is said and kept. True when each needed one is there (or another's) and each former one
// of the program's is gone.
bool MatchRuleIndexes(SharedState& state, const QStringList& formerRows = {});

// Drops each of the program's indexes the library's rules need, and the default rule's; another's under
// such a name is said and kept. True when none of the program's is left.
bool DropRuleIndexes(SharedState& state);

}  // namespace amb
