/*
 * Turns the editor's general settings and rules into settings-table rows, puts a saved form back
 * into memory, and measures the texts a save would write. Each row carries a section, a key, a
 * text or a number value and a key type. A text field whose value is unchanged since loading is
 * written exactly as stored. Any other text is flattened to one line. RuleRows fills defaults into
 * the rule in memory before writing. ApplyGeneralSettings updates both the shared state and the
 * connected library's cache entry.
 */
#include "editor/SaveRows.h"

#include "common/ColumnLimits.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SettingsTable.h"
#include "editor/RuleBinding.h"
#include "editor/RuleControls.h"
#include "editor/RuleNames.h"

namespace amb {

namespace {

// The most column places a written rule text may take before OverLongTexts reports it.
constexpr int kMaxTextLength = 1024;

// Text rows pass no number and number rows no text (or an empty one), so only one value column
// carries the setting.
SettingsRowValues Row(const QString& section, const QString& key, std::optional<QString> text,
                      std::optional<QString> number, int keyType) {
  SettingsRowValues row;
  row[ExchangeColumn::SectionKey] = section;
  row[ExchangeColumn::SubKey] = key;
  row[ExchangeColumn::CharVal] = std::move(text);
  row[ExchangeColumn::IntVal] = std::move(number);
  row[ExchangeColumn::KeyType] = QString::number(keyType);
  return row;
}

// Text goes through Val and back through FormatWhole, so a number typed as text is written in the
// same form as other whole numbers.
QString WholeOf(const QString& text) {
  return FormatWhole(Val(text));
}

// Fields whose rows hold text; the others hold whole numbers.
bool IsTextField(int field) {
  // A field missing from RuleFieldSpecs counts as a number field.
  for (const RuleFieldSpec& spec : RuleFieldSpecs())
    if (spec.Field == field) return spec.Kind != RuleFieldKind::Number;
  return false;
}

// The fields of a rule's rows, in the order they are written.
const std::vector<int>& WrittenRuleFields() {
  // Built once on first use; it relies on the fields from RuleCriteria to
  // RuleOverrideRuleParameters being consecutive, and skips the root folder and master-library
  // flags, which get no row.
  static const std::vector<int> fields = [] {
    std::vector<int> f;
    for (int field = RuleCriteria; field <= RuleOverrideRuleParameters; ++field)
      if (field != RuleRootFolder && field != RuleUseMasterLibrary) f.push_back(field);
    return f;
  }();
  return fields;
}

// Fields whose row is left out while they hold the value a missing row stands for.
bool LeftOut(int field, const QString& value) {
  switch (field) {
    case RuleForm:
    case RuleProfileForm:
      return value == kDefaultFormChoice;
    case RuleMasterfolderLibrary:
      // An empty master folder library counts as none too; the purpose on the next case is
      // compared without regard to case.
      return value == kNoneChoice || value.isEmpty();
    case RulePurpose:
      return value.toUpper() == kAllModulesPurpose.toUpper();
    default:
      return false;
  }
}

// What the length lines call a field.
QString LengthLabel(int field) {
  switch (field) {
    case RuleCriteria:
      return QStringLiteral("Parameters Length Is ");
    case RuleTemplate:
      return QStringLiteral("Template Length Is ");
    case RuleSecurity:
      return QStringLiteral("Security Template Length Is ");
    case RuleForm:
      return QStringLiteral("Folder Form Length Is ");
    case RuleProfileForm:
      return QStringLiteral("Profile Form Length Is ");
    default:
      // Fields without a label of their own are named by their row key.
      return RuleFieldKey(field) + QStringLiteral(" Length Is ");
  }
}

}  // namespace

// Trimming again after the replacement drops blanks left by a break at either end; "a\r\nb"
// becomes "a  b", one blank for each break character.
QString OneLineText(const QString& text) {
  QString line = Trim(text);
  line.replace(u'\r', u' ').replace(u'\n', u' ');
  return Trim(line);
}

QString WrittenText(const QString& value, const std::optional<StoredText>& stored) {
  // An untouched value goes back byte for byte, line breaks included, so loading and saving
  // without edits changes nothing.
  if (stored && stored->Loaded == value) return stored->Stored;
  return OneLineText(value);
}

QString WrittenRuleText(const RuleRecord& rule, int field) {
  return WrittenText(rule[field], rule.AsStored[static_cast<size_t>(field)]);
}

QString WrittenRuleName(const RuleRecord& rule) {
  return Trim(rule[RuleName]);
}

std::vector<SettingsRowValues> GeneralSettingsRows(const GeneralSettingsForm& form,
                                                   const std::map<QString, StoredText>& stored) {
  std::vector<SettingsRowValues> rows;
  const auto text = [&rows, &stored](const char* key, const QString& value) {
    const auto found = stored.find(QLatin1String(key));
    const QString written =
        WrittenText(value, found == stored.end() ? std::nullopt : std::optional<StoredText>(found->second));
    rows.push_back(Row(kSettingsSection, QLatin1String(key), written, std::nullopt, kTextKeyType));
  };
  const auto number = [&rows](const char* key, const QString& value) {
    rows.push_back(Row(kSettingsSection, QLatin1String(key), QString(), value, kNumberKeyType));
  };
  // Optional text settings get a row only when they are set, while the number settings below
  // always get one; the people value is written only together with its column.
  if (form.ProfileExcludeColumn != kNoneChoice) text("PROFILE_EXCLUDE_COLUMN", form.ProfileExcludeColumn);
  if (!form.DefaultWorkspace.isEmpty()) text("DEFAULT_WORKSPACE", form.DefaultWorkspace);
  if (!form.EmailServer.isEmpty()) text("EMAIL_SERVER", form.EmailServer);
  if (!form.DefaultFolderLibrary.isEmpty()) text("DEFAULT_FOLDER_LIBRARY", form.DefaultFolderLibrary);
  number("MAXITEMSTOSORT", WholeOf(form.MaxItemsToSort));
  number("CONTINUEONMOVE", FormatWhole(form.ContinueOnMove));
  number("REPROFILEONMOVE", FormatWhole(form.ReprofileOnMove));
  number("WORKSPACETHISUSER", FormatWhole(form.WorkspaceThisUser));
  number("TOPLEVELWARNING", FormatWhole(form.TopLevelWarning));
  number("DODELETEDDOCS", FormatWhole(form.DoDeletedDocs));
  if (form.PeopleWsColumn != kNoneChoice) {
    text("PEOPLE_WS_COLUMN", form.PeopleWsColumn);
    if (!form.PeopleWsValue.isEmpty()) text("PEOPLE_WS_VALUE", form.PeopleWsValue);
  }
  return rows;
}

std::vector<SettingsRowValues> RuleRows(RuleRecord& rule, int position) {
  // These defaults are written into the rule in memory as well, so the record matches the rows
  // written for it.
  for (const int field : {static_cast<int>(RuleAuthorSource), static_cast<int>(RuleDoctypeSource)})
    if (rule[field].isEmpty()) rule[field] = QStringLiteral("Default");
  const QString name = WrittenRuleName(rule);
  std::vector<SettingsRowValues> rows;
  for (const int field : WrittenRuleFields()) {
    if (LeftOut(field, rule[field])) continue;
    // Text rows carry the rule's position in the rules array as their number; number rows carry
    // the field's value instead.
    if (IsTextField(field))
      rows.push_back(Row(RuleFieldKey(field), name, WrittenRuleText(rule, field), QString::number(position),
                         kTextKeyType));
    else
      rows.push_back(Row(RuleFieldKey(field), name, std::nullopt, WholeOf(rule[field]), kNumberKeyType));
  }
  return rows;
}

void ApplyGeneralSettings(SharedState& state, const GeneralSettingsForm& form) {
  auto& rules = state.Rules;
  rules.ProfileExcludeColumn =
      form.ProfileExcludeColumn == kNoneChoice ? QString() : form.ProfileExcludeColumn;
  rules.DefaultWorkspace = form.DefaultWorkspace;
  rules.EmailServer = form.EmailServer;
  rules.DefaultFolderLibrary = form.DefaultFolderLibrary;
  // Goes through WholeOf like the written row, so memory holds the same number the library now
  // holds.
  rules.MaxItemsToSort = ClampToInt(Val(WholeOf(form.MaxItemsToSort)));
  const bool people = form.PeopleWsColumn != kNoneChoice;
  rules.PeopleWsColumn = people ? form.PeopleWsColumn : QString();
  rules.PeopleWsValue = people ? form.PeopleWsValue : QString();
  // The cache row is looked up again for the connected library. Without an entry, only the state
  // is updated.
  state.Library.LibraryCacheIndex = CacheRowNamed(state, ConnectedLibraryName(state), Qt::CaseInsensitive);
  LibraryCacheEntry* entry = CurrentCacheEntry(state);
  if (!entry) return;
  (*entry)[cache::ProfileExcludeColumn] = rules.ProfileExcludeColumn;
  (*entry)[cache::DefaultWorkspace] = rules.DefaultWorkspace;
  (*entry)[cache::EmailServer] = rules.EmailServer;
  (*entry)[cache::MaxItemsToSort] = QString::number(rules.MaxItemsToSort);
  (*entry)[cache::PeopleWsColumn] = rules.PeopleWsColumn;
  (*entry)[cache::PeopleWsValue] = rules.PeopleWsValue;
  (*entry)[cache::DefaultFolderLibrary] = rules.DefaultFolderLibrary;
}

QStringList OverLongTexts(const RuleRecord& rule, dm::ColumnUnits units) {
  QStringList lines;
  const QString name = WrittenRuleName(rule);
  // The name is measured as it is written, trimmed, against the name limit; the fields are
  // measured as WrittenRuleText gives them, so an unchanged stored text is measured in its stored
  // form.
  if (const qsizetype places = ColumnPlaces(name, units); places > kMaxRuleNameLength)
    lines << QStringLiteral("Name Length Is %1:%2").arg(QString::number(places), name);
  for (const int field : WrittenRuleFields()) {
    if (!IsTextField(field)) continue;
    const QString text = WrittenRuleText(rule, field);
    if (const qsizetype places = ColumnPlaces(text, units); places > kMaxTextLength)
      lines << LengthLabel(field) + QString::number(places) + u':' + text;
  }
  return lines;
}

}  // namespace amb
