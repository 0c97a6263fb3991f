#pragma once
// One folder rule as the system keeps it in memory: 53 text slots (0 to 52, slot 0 unused), filled
// from the rule's rows of TREL_SETTINGS. Number fields hold whole numbers as text, yes/no fields
// "1"/"0", level fields a template level counted from 1.
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace amb {

inline constexpr int kRuleFieldCount = 53;

// The slots by meaning; the names follow the rows' SECTION_KEY.
enum RuleField : int {
  RuleLibrary = 1,
  RuleName = 2,
  RuleCriteria = 3,  // RULE_VALUES
  RuleTemplate = 4,
  RuleSecurity = 5,
  RuleForm = 6,
  RuleAutoCreateFolders = 7,
  RuleCreatePublicFolders = 8,
  RuleMoveInto = 9,
  RuleRootFolder = 10,
  RuleProfileInheritSecurity = 11,
  RuleAppendTrustees = 12,
  RuleWorkspaceAuthor = 13,
  RuleWorkspaceTypist = 14,
  RuleAuthorSource = 15,
  RuleUseMasterLibrary = 16,
  RuleAutofolderLevel = 17,
  RuleAutobuilderText = 18,
  RuleWorkspaceAge = 19,
  RuleWorkspaceName = 20,
  RuleDoctypeSource = 21,
  RuleWorkspaceGroup = 22,
  RuleEmptyFolders = 23,
  RuleQuicksearchAuthor = 24,
  RuleQuicksearchTypist = 25,
  RuleQuicksearchFilter = 26,
  RuleMasterfolderLibrary = 27,
  RuleRetroactive = 28,
  RuleQuicksearchRange = 29,
  RuleEmailTemplate = 30,
  RuleEmailLevel = 31,
  RuleMoveOk = 32,
  RuleAddPgLinks = 33,
  RuleAddRemoteItems = 34,
  RuleAddLocalItems = 35,
  RuleProfileForm = 36,
  RuleAddLastEditedBy = 37,
  RuleParseCharacters = 38,
  RulePurpose = 39,
  RuleOverrideRuleParameters = 40,
  RuleEmailName = 51,
  RuleEmailLibrary = 52,
};

// A text as its row held it when the rules were loaded, beside the value the loader made of it
// (trimmed, a root folder put in front of a template): while a field still holds that value, the
// row is written back as it was stored.
struct StoredText {
  QString Loaded;
  QString Stored;
};

struct RuleRecord {
  std::array<QString, kRuleFieldCount> Fields;
  // The text fields' rows as loaded, by field; none for a field without a row or a rule made here.
  std::array<std::optional<StoredText>, kRuleFieldCount> AsStored;

  QString& operator[](int field) { return Fields[static_cast<size_t>(field)]; }
  const QString& operator[](int field) const { return Fields[static_cast<size_t>(field)]; }
};

// How the loader reads a field's row: the whole text trimmed, a whole number, or the first slice
// of the text as stored (RULE_EMAIL_NAME, RULE_EMAIL_LIBRARY).
enum class RuleFieldKind { Text, Number, FirstSliceUntrimmed };

struct RuleFieldSpec {
  int Field;
  const char* Key;  // SECTION_KEY
  RuleFieldKind Kind;
  const char* Default;
};

// Every field that a row can set, in field order.
const std::vector<RuleFieldSpec>& RuleFieldSpecs();
// The SECTION_KEY of `field`; `whenUnknown` for a field no row sets.
QString RuleFieldKey(int field, const QString& whenUnknown = {});
// The field whose key equals `sectionKey` exactly (keys are upper case); nullptr when none.
const RuleFieldSpec* FindRuleField(const QString& sectionKey);

// A rule of `library` named `name` with every field at its default.
RuleRecord NewRuleRecord(const QString& library, const QString& name);

// Markers read by the rule's users.
inline const QString kDeletedRuleMarker = QStringLiteral("*DELETED*");
inline const QString kDefaultRuleName = QStringLiteral("***DEFAULT RULE***");
inline const QString kDefaultRuleMarker = QStringLiteral("*DEFAULT RULE*");
inline const QString kAutobuilderPurposeMarker = QStringLiteral("AUTOBUILDER");
inline const QString kDefaultFormChoice = QStringLiteral("***DEFAULT FORM***");
// The list entry, stored as it is, that chooses no column or library.
inline const QString kNoneChoice = QStringLiteral("***NONE***");
// The separator of template levels as stored.
inline const QString kTemplateLevelSeparator = QStringLiteral(" %\\% ");

}  // namespace amb
