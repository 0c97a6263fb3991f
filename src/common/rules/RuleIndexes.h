#pragma once
// The indexes on PROFILE that a library's stored rules need: one for each rule, on the profile columns
// its templates and criteria name, by which a new folder's documents alike in those columns are found
// however many documents the library holds. Matched to the stored rules when rules are saved or
// imported and when the library is set up; the library's removal drops them all.
#include <QString>
#include <QStringList>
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

// Makes the indexes the connected library's stored rules need and drops those of ours that none needs;
// true when the library has each one it needs and no other.
bool MatchRuleIndexes(SharedState& state);

// Drops every index of ours on the connected library's PROFILE; true when none is left.
bool DropRuleIndexes(SharedState& state);

}  // namespace amb
