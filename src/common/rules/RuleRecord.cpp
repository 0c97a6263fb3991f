/*
 * Maps each rule field to the TREL_SETTINGS section key it is stored under, how its value is read
 * from a row, and its default text. New rule records are built from those defaults. The loader
 * looks fields up by section key, and RuleFieldKey goes the other way, from field to key. Fields
 * outside the table, such as library and name, have no key.
 */
#include "common/rules/RuleRecord.h"

namespace amb {

const std::vector<RuleFieldSpec>& RuleFieldSpecs() {
  using K = RuleFieldKind;
  // Built once, on the first call, as a function-local static; FindRuleField returns pointers into
  // it, which stay valid while the program runs. Defaults are texts, even for number fields.
  static const std::vector<RuleFieldSpec> specs = {
      {RuleCriteria, "RULE_VALUES", K::Text, ""},
      {RuleTemplate, "RULE_TEMPLATE", K::Text, ""},
      {RuleSecurity, "RULE_SECURITY", K::Text, ""},
      {RuleForm, "RULE_FORM", K::Text, ""},
      {RuleAutoCreateFolders, "RULE_AUTO_CREATE_FOLDERS", K::Number, "1"},
      {RuleCreatePublicFolders, "RULE_CREATE_PUBLIC_FOLDERS", K::Number, "1"},
      {RuleMoveInto, "RULE_MOVE_INTO", K::Number, "0"},
      {RuleRootFolder, "RULE_ROOT_FOLDER", K::Text, ""},
      {RuleProfileInheritSecurity, "RULE_PROFILE_INHERIT_SECURITY", K::Number, "1"},
      {RuleAppendTrustees, "RULE_APPEND_TRUSTEES", K::Number, "1"},
      {RuleWorkspaceAuthor, "RULE_WORKSPACE_AUTHOR", K::Number, "0"},
      {RuleWorkspaceTypist, "RULE_WORKSPACE_TYPIST", K::Number, "0"},
      {RuleAuthorSource, "RULE_AUTHOR_SOURCE", K::Text, "Default"},
      {RuleAutofolderLevel, "RULE_AUTOFOLDER_LEVEL", K::Number, "0"},
      {RuleAutobuilderText, "RULE_AUTOBUILDER_TEXT", K::Text, ""},
      {RuleWorkspaceAge, "RULE_WORKSPACE_AGE", K::Number, "0"},
      {RuleWorkspaceName, "RULE_WORKSPACE_NAME", K::Text, ""},
      {RuleDoctypeSource, "RULE_DOCTYPE_SOURCE", K::Text, "Default"},
      {RuleWorkspaceGroup, "RULE_WORKSPACE_GROUP", K::Text, ""},
      {RuleEmptyFolders, "RULE_EMPTY_FOLDERS", K::Number, "0"},
      {RuleQuicksearchAuthor, "RULE_QUICKSEARCH_AUTHOR", K::Number, "1"},
      {RuleQuicksearchTypist, "RULE_QUICKSEARCH_TYPIST", K::Number, "1"},
      {RuleQuicksearchFilter, "RULE_QUICKSEARCH_FILTER", K::Number, "0"},
      {RuleMasterfolderLibrary, "RULE_MASTERFOLDER_LIBRARY", K::Text, ""},
      {RuleRetroactive, "RULE_RETROACTIVE", K::Number, "0"},
      {RuleQuicksearchRange, "RULE_QUICKSEARCH_RANGE", K::Number, "0"},
      {RuleEmailTemplate, "RULE_EMAIL_TEMPLATE", K::Text, ""},
      {RuleEmailLevel, "RULE_EMAIL_LEVEL", K::Number, "0"},
      {RuleMoveOk, "RULE_MOVE_OK", K::Number, "0"},
      {RuleAddPgLinks, "RULE_ADDPGLINKS", K::Number, "0"},
      {RuleAddRemoteItems, "RULE_ADDREMOTEITEMS", K::Number, "1"},
      {RuleAddLocalItems, "RULE_ADDLOCALITEMS", K::Number, "1"},
      {RuleProfileForm, "RULE_PROFILE_FORM", K::Text, "***DEFAULT FORM***"},
      {RuleAddLastEditedBy, "RULE_ADDLASTEDITEDBY", K::Number, "0"},
      {RuleParseCharacters, "RULE_PARSECHARACTERS", K::Text, ""},
      {RulePurpose, "RULE_PURPOSE", K::Text, "***All Modules***"},
      {RuleOverrideRuleParameters, "RULE_OVERRIDERULEPARAMETERS", K::Number, "0"},
      {RuleEmailName, "RULE_EMAIL_NAME", K::FirstSliceUntrimmed, ""},
      {RuleEmailLibrary, "RULE_EMAIL_LIBRARY", K::FirstSliceUntrimmed, ""},
  };
  return specs;
}

// A linear search by field number; fields outside the table, such as RuleLibrary and RuleName,
// give `whenUnknown`.
QString RuleFieldKey(int field, const QString& whenUnknown) {
  for (const RuleFieldSpec& spec : RuleFieldSpecs())
    if (spec.Field == field) return QString::fromLatin1(spec.Key);
  return whenUnknown;
}

// An exact, case-sensitive match: the keys here are upper case, and the loader upper-cases the
// section first.
const RuleFieldSpec* FindRuleField(const QString& sectionKey) {
  for (const RuleFieldSpec& spec : RuleFieldSpecs())
    if (sectionKey == QLatin1String(spec.Key)) return &spec;
  return nullptr;
}

// Every field in the table gets its default, and then library and name are set. Fields outside the
// table, such as RuleUseMasterLibrary, keep whatever RuleRecord starts with, so the loader sets
// that one itself.
RuleRecord NewRuleRecord(const QString& library, const QString& name) {
  RuleRecord rule;
  for (const RuleFieldSpec& spec : RuleFieldSpecs()) rule[spec.Field] = QString::fromLatin1(spec.Default);
  rule[RuleLibrary] = library;
  rule[RuleName] = name;
  return rule;
}

}  // namespace amb
