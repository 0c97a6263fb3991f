/*
 * Translates between a rule record's stored text fields and the editor's control values.
 * LoadRuleControls checks every numeric and source field and refuses the whole record at the first
 * value out of range. It trims text and matches list-backed values against the lists the editor
 * offers. StoreRuleControls reloads the record, compares it with the form, and writes only the
 * fields whose control changed. The record's library and name are always written. The entry-list
 * functions fix the positions that stored numbers refer to.
 */
#include "editor/RuleControls.h"

#include "common/TextSemantics.h"

namespace amb {

namespace {

const QString kDefaultSource = QStringLiteral("Default");

// The whole number a stored value stands for, when it lies within [low, high].
std::optional<int> StoredWhole(const QString& value, int low, int high) {
  // The value is rounded before the range check, so a fractional text inside the range still loads
  // as a whole number.
  const double number = RoundHalfEven(Val(value));
  if (number < low || number > high) return std::nullopt;
  return static_cast<int>(number);
}

// The entry whose text equals `value` apart from letter case, searched from `from`; the first
// entry when the value is empty or is that entry; the value itself when no entry names it.
QString ListMatch(const QStringList& entries, int from, const QString& value) {
  // Entries are compared without regard to case, starting at `from`. With `from` of 1, the first
  // entry is reached only through the empty-or-equal rule below.
  for (int i = from; i < entries.size(); ++i)
    if (entries[i].toUpper() == value.toUpper()) return entries[i];
  if (entries.isEmpty()) return value;
  // For example, with `from` 1, an empty or blank value selects the first entry, and so does a
  // value naming the first entry in any case.
  if (Trim(value).isEmpty() || entries.first().toUpper() == value.toUpper()) return entries.first();
  return value;
}

std::optional<QString> SourceEntry(RuleRecord& record, int field, const QStringList& entries) {
  // An empty source is written back into the record as "Default". This is why the record is taken
  // by non-const reference.
  if (record[field].isEmpty()) record[field] = kDefaultSource;
  // The match returns the list's spelling, not the stored spelling.
  for (const QString& entry : entries)
    if (entry.toUpper() == record[field].toUpper()) return entry;
  return std::nullopt;
}

QString Refusal(int field, const QString& value) {
  // The field's key names the field, with its number used as the fallback.
  return QStringLiteral("%1 holds \"%2\", which the editor cannot show")
      .arg(RuleFieldKey(field, QString::number(field)), value);
}

// The text is a number as a whole ("12", " 3.5 "), not merely one that begins with digits.
bool IsNumberText(const QString& text) {
  // The whole trimmed text must convert. For example, " 30 " passes and "30 days" does not.
  bool ok = false;
  Trim(text).toDouble(&ok);
  return ok;
}

QString Whole(int value) {
  return FormatWhole(value);
}

}  // namespace

QStringList LevelEntries() {
  QStringList entries;
  // There are ten levels, "0" to "9", so the last valid position is 9.
  for (int i = 0; i <= 9; ++i) entries << QString::number(i);
  return entries;
}

QStringList AuthorSourceEntries() {
  return {kDefaultSource, QStringLiteral("Profile"), QStringLiteral("Parent"), QStringLiteral("Typist")};
}

QStringList DocTypeSourceEntries() {
  return {kDefaultSource, QStringLiteral("Profile"), QStringLiteral("Parent")};
}

QStringList QuickSearchFilterEntries() {
  return {QStringLiteral("*NONE*"), QStringLiteral("AUTHOR"), QStringLiteral("TYPIST")};
}

QStringList PurposeEntries() {
  return {kAllModulesPurpose, QStringLiteral("Autobuilder Only"), QStringLiteral("Ruruvidodav Only")};
}

const std::vector<int>& RuleCheckFields() {
  // There are fifteen check fields. Loading and storing walk them in this same order, and each
  // must hold 0, 1 or 2.
  static const std::vector<int> fields = {RuleAutoCreateFolders,
                                          RuleCreatePublicFolders,
                                          RuleMoveInto,
                                          RuleProfileInheritSecurity,
                                          RuleAppendTrustees,
                                          RuleEmptyFolders,
                                          RuleQuicksearchAuthor,
                                          RuleQuicksearchTypist,
                                          RuleRetroactive,
                                          RuleMoveOk,
                                          RuleAddPgLinks,
                                          RuleAddRemoteItems,
                                          RuleAddLocalItems,
                                          RuleAddLastEditedBy,
                                          RuleOverrideRuleParameters};
  return fields;
}

RuleControlsLoad LoadRuleControls(RuleRecord& record, const RuleLists& lists) {
  RuleControlsLoad load;
  RuleControls form;
  for (const int field : RuleCheckFields()) {
    const std::optional<int> state = StoredWhole(record[field], 0, 2);
    // The first check outside 0 to 2 refuses the whole record, and no form is returned.
    if (!state) return {std::nullopt, Refusal(field, record[field])};
    form.Checks[field] = *state;
  }
  // This is 9, from the ten level entries.
  const int lastLevel = static_cast<int>(LevelEntries().size()) - 1;
  const struct {
    int Field;
    int* Position;
    int Last;
  } positions[] = {{RuleWorkspaceAuthor, &form.WorkspaceAuthor, lastLevel},
                   {RuleWorkspaceTypist, &form.WorkspaceTypist, lastLevel},
                   {RuleAutofolderLevel, &form.AutofolderLevel, lastLevel},
                   {RuleEmailLevel, &form.EmailLevel, lastLevel},
                   {RuleQuicksearchFilter, &form.QuickSearchFilter,
                    static_cast<int>(QuickSearchFilterEntries().size()) - 1}};
  for (const auto& p : positions) {
    // Each position may run from -1 to the last index of its list. For QuickSearchFilter that is
    // 2, from its three entries.
    const std::optional<int> position = StoredWhole(record[p.Field], -1, p.Last);
    if (!position) return {std::nullopt, Refusal(p.Field, record[p.Field])};
    *p.Position = *position;
  }
  // Author is checked before DocType. Either lookup may already have written "Default" into the
  // record before a refusal.
  const std::optional<QString> author = SourceEntry(record, RuleAuthorSource, AuthorSourceEntries());
  if (!author) return {std::nullopt, Refusal(RuleAuthorSource, record[RuleAuthorSource])};
  const std::optional<QString> docType = SourceEntry(record, RuleDoctypeSource, DocTypeSourceEntries());
  if (!docType) return {std::nullopt, Refusal(RuleDoctypeSource, record[RuleDoctypeSource])};
  form.AuthorSource = *author;
  form.DocTypeSource = *docType;

  form.Criteria = Trim(record[RuleCriteria]);
  // The template and its parse characters are combined into one control value. StoreRuleControls
  // splits them again through TemplateToStored.
  form.Template = TemplateFromStored(record[RuleTemplate], record[RuleParseCharacters]);
  form.Security = Trim(record[RuleSecurity]);
  form.AutobuilderText = Trim(record[RuleAutobuilderText]);
  // The age and the date range are reformatted as whole numbers, so a stored "30.0" shows as a
  // whole number.
  form.WorkspaceDocAge = FormatWhole(Val(record[RuleWorkspaceAge]));
  form.WorkspaceName = Trim(record[RuleWorkspaceName]);
  form.WorkspaceGroup = Trim(record[RuleWorkspaceGroup]);
  form.QuickSearchDateRange = FormatWhole(Val(record[RuleQuicksearchRange]));
  form.EmailTemplate = record[RuleEmailTemplate];
  form.MasterLibrary = ListMatch(lists.MasterLibraries, 0, record[RuleMasterfolderLibrary]);
  // Folder, profile and purpose lists start matching at entry 1. The master library list starts at
  // 0.
  form.FolderForm = ListMatch(lists.FolderForms, 1, record[RuleForm]);
  form.ProfileForm = ListMatch(lists.ProfileForms, 1, record[RuleProfileForm]);
  form.Purpose = ListMatch(lists.Purposes, 1, record[RulePurpose]);
  load.Form = std::move(form);
  return load;
}

void StoreRuleControls(const RuleControls& form, RuleRecord& record, const QString& library,
                       const QString& listEntry, const RuleLists& lists) {
  // A control that still shows what the record shows leaves the record's value as it is: looking at
  // a rule, or changing one of its controls, never rewrites what its other controls show.
  RuleRecord current = record;
  const std::optional<RuleControls> shown = LoadRuleControls(current, lists).Form;
  // When the record cannot be loaded, `shown` is empty and every control counts as changed, so all
  // fields are written from the form.
  const auto changed = [&](auto member) { return !shown || !(form.*member == (*shown).*member); };
  const auto store = [&](auto member, int field, const QString& value) {
    if (changed(member)) record[field] = value;
  };
  // The library and name are written whatever the controls show.
  record[RuleLibrary] = library;
  record[RuleName] = Trim(listEntry);
  store(&RuleControls::Criteria, RuleCriteria, Trim(form.Criteria));
  // The template and its parse counts are always written together, so they cannot disagree.
  if (changed(&RuleControls::Template)) {
    const StoredTemplate stored = TemplateToStored(form.Template);
    record[RuleTemplate] = stored.Template;
    record[RuleParseCharacters] = stored.ParseCounts;
  }
  store(&RuleControls::Security, RuleSecurity, Trim(form.Security));
  store(&RuleControls::FolderForm, RuleForm, Trim(form.FolderForm));
  for (const int field : RuleCheckFields()) {
    // A check missing from the form's map counts as 0, in the form and in the shown values alike.
    const int state = form.Checks.value(field, 0);
    if (!shown || shown->Checks.value(field, 0) != state) record[field] = Whole(state);
  }
  store(&RuleControls::WorkspaceAuthor, RuleWorkspaceAuthor, Whole(form.WorkspaceAuthor));
  store(&RuleControls::WorkspaceTypist, RuleWorkspaceTypist, Whole(form.WorkspaceTypist));
  store(&RuleControls::AuthorSource, RuleAuthorSource, form.AuthorSource);
  store(&RuleControls::AutofolderLevel, RuleAutofolderLevel, Whole(form.AutofolderLevel));
  store(&RuleControls::AutobuilderText, RuleAutobuilderText, Trim(form.AutobuilderText));
  // Number text is normalised through FormatWhole. Any other text is stored exactly as typed.
  store(&RuleControls::WorkspaceDocAge, RuleWorkspaceAge,
        IsNumberText(form.WorkspaceDocAge) ? FormatWhole(Val(form.WorkspaceDocAge)) : form.WorkspaceDocAge);
  store(&RuleControls::WorkspaceName, RuleWorkspaceName, Trim(form.WorkspaceName));
  store(&RuleControls::DocTypeSource, RuleDoctypeSource, form.DocTypeSource);
  store(&RuleControls::WorkspaceGroup, RuleWorkspaceGroup, form.WorkspaceGroup);
  store(&RuleControls::QuickSearchFilter, RuleQuicksearchFilter, Whole(form.QuickSearchFilter));
  store(&RuleControls::MasterLibrary, RuleMasterfolderLibrary, form.MasterLibrary);
  store(&RuleControls::QuickSearchDateRange, RuleQuicksearchRange,
        FormatWhole(Val(form.QuickSearchDateRange)));
  store(&RuleControls::EmailTemplate, RuleEmailTemplate, form.EmailTemplate);
  store(&RuleControls::EmailLevel, RuleEmailLevel, Whole(form.EmailLevel));
  store(&RuleControls::ProfileForm, RuleProfileForm, Trim(form.ProfileForm));
  store(&RuleControls::Purpose, RulePurpose, Trim(form.Purpose));
}

}  // namespace amb
