/*
 * Reads the connected library's rules and general settings from TREL_SETTINGS into SharedState's
 * rule store, where rules sit at indexes 1 to RuleCount behind an empty slot 0. RetrieveRules
 * empties the store and adds one record per RULE_VALUES row, in INT_VAL order. It then runs one
 * query over every rule and settings row, filling rule fields by section key and settings by sub
 * key, and finally prefixes each root folder to its template. The rows that query read are kept as
 * sorted lines stamped with the load count, so a caller can later compare them with
 * ReadRuleRowLines to tell whether the stored rows changed.
 */
#include "common/rules/RuleLoader.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SettingsTable.h"
#include "common/rules/RuleRecord.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// How a general setting is read from its row.
struct TextSettingSpec {
  const char* Key;
  // A pointer to the RulesState member the setting is written to, so that one loop serves every
  // setting of a kind.
  QString SharedState::RulesState::*Variable;
  // When false, as for DEFAULT_FOLDER_LIBRARY, the first slice is kept with its blanks.
  bool Trimmed;
};
struct NumberSettingSpec {
  const char* Key;
  int SharedState::RulesState::*Variable;
};

const TextSettingSpec kTextSettings[] = {
    {"PROFILE_EXCLUDE_COLUMN", &SharedState::RulesState::ProfileExcludeColumn, true},
    {"PEOPLE_WS_COLUMN", &SharedState::RulesState::PeopleWsColumn, true},
    {"PEOPLE_WS_VALUE", &SharedState::RulesState::PeopleWsValue, true},
    {"DEFAULT_WORKSPACE", &SharedState::RulesState::DefaultWorkspace, true},
    {"EMAIL_SERVER", &SharedState::RulesState::EmailServer, true},
    {"DEFAULT_FOLDER_LIBRARY", &SharedState::RulesState::DefaultFolderLibrary, false},
};
// Number settings are read from INT_VAL, not from the text slices, and are not entered in
// StoredSettings.
const NumberSettingSpec kNumberSettings[] = {
    {"CONTINUEONMOVE", &SharedState::RulesState::ContinueOnMove},
    {"REPROFILEONMOVE", &SharedState::RulesState::ReprofileOnMove},
    {"WORKSPACETHISUSER", &SharedState::RulesState::WorkspaceThisUser},
    {"TOPLEVELWARNING", &SharedState::RulesState::TopLevelWarning},
    {"DODELETEDDOCS", &SharedState::RulesState::DoDeletedDocs},
    {"MAXITEMSTOSORT", &SharedState::RulesState::MaxItemsToSort},
};

// The columns of the fields query. CHAR_VAL comes in slices of 254 characters, as the platform
// hands over no longer column values; five slices cover the column's 1,024 characters.
enum FieldColumn : int { ColSection = 1, ColName = 2, ColFirstSlice = 3, ColNumber = 4, ColSecondSlice = 5 };
// The fifth slice, starting at character 1017, is the query's eighth column.
constexpr int kLastSliceColumn = 8;

// Rules are counted from 1: slot 0 holds an empty record, which AddRule relies on when it derives
// RuleCount from the array's size.
void ClearStore(SharedState& state) {
  state.Rules.RulesArray.assign(1, RuleRecord{});
  state.Rules.RuleCount = 0;
  // Raising the load count makes RowsOfLoadedRules return nothing for rows kept by an earlier
  // load.
  ++state.Rules.RulesLoads;
  for (const auto& spec : kTextSettings) state.Rules.*spec.Variable = QString();
  for (const auto& spec : kNumberSettings) state.Rules.*spec.Variable = 0;
  state.Rules.StoredSettings.clear();
}

// Returns the new rule's index; with slot 0 present, the first rule added gets 1, and RuleCount
// always equals the last index.
int AddRule(SharedState& state, RuleRecord rule) {
  state.Rules.RulesArray.push_back(std::move(rule));
  state.Rules.RuleCount = static_cast<int>(state.Rules.RulesArray.size()) - 1;
  return state.Rules.RuleCount;
}

// Each RULE_VALUES row names one rule, and the ORDER BY on INT_VAL fixes the rules' order in the
// array. Names are added as stored, so two rows with one name give two records, and ApplyRuleRow
// later fills only the first of them.
void LoadRuleNames(SharedState& state, const QString& library) {
  RunSQL(state, QStringLiteral("SELECT SUB_KEY FROM [OWNER].TREL_SETTINGS "
                               "WHERE MASTER_KEY = 'AMBRELLIS' "
                               "AND SECTION_KEY = 'RULE_VALUES' ORDER BY INT_VAL"));
  // The do-while reads the current row before advancing, so the first row must already be current
  // after RunSQL.
  do {
    const QString name = SqlValue(state, 1);
    if (!name.isEmpty()) AddRule(state, NewRuleRecord(library, name));
  } while (SqlNextRow(state) != 0);
  ReleaseSqlResults(state);
}

// Oracle spells the function SUBSTR, the other engines SUBSTRING. Ordering by SUB_KEY, then
// SECTION_KEY, puts each key's rows together.
QString FieldsStatement(int engine) {
  const QString substring =
      dm::IsOracleVendor(engine) ? QStringLiteral("SUBSTR") : QStringLiteral("SUBSTRING");
  // The slices start at 1, 255, 509, 763 and 1017, each 254 characters after the last.
  return QStringLiteral(
             "SELECT SECTION_KEY, SUB_KEY, %1(CHAR_VAL, 1, 254), INT_VAL, %1(CHAR_VAL, 255, 254), %1(CHAR_VAL, 509, 254), %1(CHAR_VAL, 763, 254), %1(CHAR_VAL, 1017, 254) "
             "FROM [OWNER].TREL_SETTINGS "
             "WHERE MASTER_KEY = 'AMBRELLIS' AND (SECTION_KEY LIKE 'RULE_%' OR SECTION_KEY = 'SETTINGS') "
             "ORDER BY SUB_KEY, SECTION_KEY")
      .arg(substring);
}

// Joins the five slices in order (columns 3, 5, 6, 7, 8), passing over the INT_VAL column 4
// between the first two. Nothing is trimmed, so blanks at slice boundaries survive.
QString UntrimmedText(SharedState& state) {
  QString text = SqlValue(state, ColFirstSlice) + SqlValue(state, ColSecondSlice);
  for (int column = ColSecondSlice + 1; column <= kLastSliceColumn; ++column) text += SqlValue(state, column);
  return text;
}

// Unknown setting keys are ignored. A text setting's value comes from the first slice only, so it
// holds at most 254 characters.
void ApplySettingRow(SharedState& state) {
  const QString key = Trim(SqlValue(state, ColName)).toUpper();
  for (const auto& spec : kTextSettings) {
    if (key != QLatin1String(spec.Key)) continue;
    const QString value = SqlValue(state, ColFirstSlice);
    state.Rules.*spec.Variable = spec.Trimmed ? Trim(value) : value;
    // Pairs the value taken with the whole untrimmed text as read, under the upper-cased key.
    state.Rules.StoredSettings[key] = {state.Rules.*spec.Variable, UntrimmedText(state)};
    return;
  }
  for (const auto& spec : kNumberSettings) {
    if (key != QLatin1String(spec.Key)) continue;
    state.Rules.*spec.Variable = ValAsInt(SqlValue(state, ColNumber));
    return;
  }
}

// The first rule of this library with that name, or a new one after the others.
int RuleFor(SharedState& state, const QString& library, const QString& name) {
  // Matches the library exactly and the name regardless of case, since `name` arrives upper-cased
  // while names from LoadRuleNames are kept as stored.
  for (int r = 1; r <= state.Rules.RuleCount; ++r) {
    const RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(r)];
    if (rule[RuleLibrary] == library && rule[RuleName].toUpper() == name) return r;
  }
  // A rule named only by field rows is added after the others. It takes the table's defaults,
  // except use-master-library and purpose, which become "0", and the profile form, which is left
  // empty.
  RuleRecord rule = NewRuleRecord(library, name);
  // Met first by a field row: no criteria row was written for it.
  rule[RuleUseMasterLibrary] = QStringLiteral("0");
  rule[RuleProfileForm] = QString();
  rule[RulePurpose] = QStringLiteral("0");
  return AddRule(state, std::move(rule));
}

QString WholeText(SharedState& state) {
  return Trim(UntrimmedText(state));
}

// The current row of the fields query as a line; empty for a row without a section.
QString CurrentRowLine(SharedState& state) {
  const QString section = SqlValue(state, ColSection);
  if (section.isEmpty()) return {};
  // The number is INT_VAL as text, and the text is every slice untrimmed, so a change in any
  // slice, blanks included, changes the line.
  return RuleRowLine(section, SqlValue(state, ColName), UntrimmedText(state), SqlValue(state, ColNumber));
}

// Every row with a nonblank key yields a rule, even when its section names no known field. The
// found or new rule's name is rewritten in upper case, so names loaded from RULE_VALUES rows end
// up upper case.
void ApplyRuleRow(SharedState& state, const QString& library, const QString& section) {
  const QString name = Trim(SqlValue(state, ColName)).toUpper();
  if (name.isEmpty()) return;
  RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(RuleFor(state, library, name))];
  rule[RuleLibrary] = library;
  rule[RuleName] = name;
  // FindRuleField matches exactly, so the section is upper-cased before the lookup.
  const RuleFieldSpec* spec = FindRuleField(section.toUpper());
  if (!spec) return;
  switch (spec->Kind) {
    case RuleFieldKind::Text:
      rule[spec->Field] = WholeText(state);
      // AsStored keeps the trimmed value beside the untrimmed stored text, indexed by field
      // number.
      rule.AsStored[static_cast<size_t>(spec->Field)] = StoredText{rule[spec->Field], UntrimmedText(state)};
      break;
    case RuleFieldKind::Number:
      // Number fields come from INT_VAL, passed through Val and written back as a whole-number
      // string.
      rule[spec->Field] = FormatWhole(Val(SqlValue(state, ColNumber)));
      break;
    case RuleFieldKind::FirstSliceUntrimmed:
      // Only the first 254 characters are taken, with blanks kept.
      rule[spec->Field] = SqlValue(state, ColFirstSlice);
      break;
  }
  // "*NONE*", in any case, stands for no root folder; clearing it keeps FoldRootFolders from
  // prefixing it to the template.
  if (spec->Field == RuleRootFolder && rule[RuleRootFolder].toUpper() == QLatin1String("*NONE*"))
    rule[RuleRootFolder] = QString();
}

void KeepLoadedRows(SharedState& state, LoadedRuleRows rows) {
  state.Rules.LoadedRowsLibrary = std::move(rows.Library);
  state.Rules.LoadedRowsLines = std::move(rows.Lines);
  // The stamp ties these lines to the current load; the next ClearStore raises RulesLoads and so
  // leaves them stale.
  state.Rules.LoadedRowsLoad = state.Rules.RulesLoads;
}

// Every row with a section is kept as a line, whether or not a field or setting uses it.
void LoadFieldsAndSettings(SharedState& state, const QString& library) {
  RunSQL(state, FieldsStatement(state.Library.DatabaseEngine));
  LoadedRuleRows read{library, {}};
  do {
    const QString section = SqlValue(state, ColSection);
    // In a do-while, continue jumps to the SqlNextRow test, so the loop moves on to the next row
    // instead of ending.
    if (section.isEmpty()) continue;
    read.Lines << CurrentRowLine(state);
    const QString family = Trim(section).toUpper();
    if (family == kSettingsSection)
      ApplySettingRow(state);
    else if (family.left(5) == QLatin1String("RULE_"))
      ApplyRuleRow(state, library, section);
  } while (SqlNextRow(state) != 0);
  ReleaseSqlResults(state);
  // Sorting makes the kept lines comparable with ReadRuleRowLines' lines, whatever order the
  // engine returned the rows in.
  SortRuleRowLines(read.Lines);
  KeepLoadedRows(state, std::move(read));
}

// Runs after all rows are applied, because the root folder and the template arrive in separate
// rows; running it twice on one store would prefix the root twice. For example, root "CLIENTS" and
// template "%AUTHOR.USER_ID%" give "CLIENTS", then the separator, then "%AUTHOR.USER_ID%", while
// RuleRootFolder keeps "CLIENTS".
void FoldRootFolders(SharedState& state) {
  for (int r = 1; r <= state.Rules.RuleCount; ++r) {
    RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(r)];
    if (rule[RuleRootFolder].isEmpty()) continue;
    rule[RuleTemplate] = rule[RuleRootFolder] + kTemplateLevelSeparator + rule[RuleTemplate];
    // The root folder becomes the template's first level for good; the template's own text stays.
    std::optional<StoredText>& stored = rule.AsStored[static_cast<size_t>(RuleTemplate)];
    // The stored text gets the same prefix; a template with no stored row counts as empty text, so
    // its stored form is the root and the separator alone.
    stored = StoredText{rule[RuleTemplate], rule[RuleRootFolder] + kTemplateLevelSeparator +
                                                (stored ? stored->Stored : QString())};
  }
}

// Whether the data dictionary lists a MATTER column on PROFILE; this picks which template
// DefaultRule uses.
bool HasMatterColumn(SharedState& state) {
  RunSQL(state,
         QStringLiteral(
             "SELECT COUNT(*) FROM [OWNER].DOCSCOLUMN WHERE COLNAME = 'MATTER' AND TBNAME = 'PROFILE'"));
  const bool has = SqlNumber(state) != 0;
  ReleaseSqlResults(state);
  return has;
}

}  // namespace

// Section, key, text and number, in that order; CurrentRowLine passes the untrimmed slices and
// INT_VAL as text.
QString RuleRowLine(const QString& section, const QString& key, const QString& text, const QString& number) {
  // Fields joined by a character no row holds, so that no two rows give one line.
  return QStringList{section, key, text, number}.join(QChar(0x1F));
}

void SortRuleRowLines(QStringList& lines) {
  lines.sort(Qt::CaseSensitive);
}

// Rows are returned only while the load that kept them is still the latest.
std::optional<LoadedRuleRows> RowsOfLoadedRules(const SharedState& state) {
  if (state.Rules.LoadedRowsLoad != state.Rules.RulesLoads) return std::nullopt;
  return LoadedRuleRows{state.Rules.LoadedRowsLibrary, state.Rules.LoadedRowsLines};
}

// Does nothing when the kept rows are stale, so lines are never attached to a later load's rules;
// the library stays the one the rules were loaded from.
void RulesRowsWritten(SharedState& state, QStringList lines) {
  const std::optional<LoadedRuleRows> loaded = RowsOfLoadedRules(state);
  if (loaded) KeepLoadedRows(state, {loaded->Library, std::move(lines)});
}

// A failed run yields nothing, and the results are released in either case.
std::optional<QStringList> ReadRuleRowLines(SharedState& state) {
  if (!RunSQL(state, FieldsStatement(state.Library.DatabaseEngine)) || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  QStringList lines;
  // Rows are read only when there are some, since the do-while reads the current row before
  // advancing.
  if (state.Session.SQLObject->RowCount() > 0) {
    do {
      const QString line = CurrentRowLine(state);
      if (!line.isEmpty()) lines << line;
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  // Sorted by the same function the load uses, so equal row sets give equal lists.
  SortRuleRowLines(lines);
  return lines;
}

RuleRecord DefaultRule(const SharedState& state, const QString& library, bool hasMatterColumn) {
  RuleRecord rule = NewRuleRecord(library, kDefaultRuleName);
  // These criteria leave out documents whose application is FOLDER.
  rule[RuleCriteria] = QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'");
  // With a MATTER column, the template is built from the client and matter fields, after the
  // program's ClientName. Without one, it is built from the library, the author's primary group
  // and the author. Either way it ends with the document type.
  rule[RuleTemplate] =
      hasMatterColumn
          ? state.Program.ClientName +
                QStringLiteral(
                    " MATTERS %\\% [%MATTER.CLIENT_ID.CLIENT_ID%] %MATTER.CLIENT_ID.CLIENT_NAME% %\\% "
                    "[%MATTER.CLIENT_ID.CLIENT_ID%.%MATTER.MATTER_ID%] %MATTER.MATTER_NAME% %\\% "
                    "%DOCUMENTTYPE.TYPE_ID%")
          : QStringLiteral(
                "%LIBRARY% %\\% %AUTHOR.PRIMARY_GROUP.GROUP_ID% %\\% %AUTHOR.USER_ID% (%AUTHOR.FULL_NAME%) "
                "%\\% %DOCUMENTTYPE.TYPE_ID%");
  rule[RuleSecurity] = QStringLiteral(
      "%AUTHOR.PRIMARY_GROUP% = 127; %TYPIST.PRIMARY_GROUP% = 127; GROUP:DOCS_SUPERVISORS = 255; "
      "GROUP:DOCS_USERS = 45");
  rule[RuleForm] = kDefaultFormChoice;
  rule[RuleUseMasterLibrary] = QStringLiteral("0");
  return rule;
}

void AddDefaultRule(SharedState& state, const QString& library, bool hasMatterColumn) {
  AddRule(state, DefaultRule(state, library, hasMatterColumn));
}

void RetrieveRules(SharedState& state) {
  // ClearStore runs first, so a failed read leaves an empty store with RuleCount 0 and no default
  // rule.
  ClearStore(state);
  const QString library = ConnectedLibraryName(state);
  // Another's table of the name holds no rules of the program's: no statement goes to it.
  if (!state.Library.SettingsTableExists ||
      !ProgramTableInLibrary(state, SettingsTableShape(state.Library.DatabaseEngine),
                             cache::SettingsTableMaker, false)) {
    WriteLog(state, QStringLiteral("Error: Unable to retrieve rules in library ") + library);
    WriteLog(state, DashLine());
    return;
  }
  WriteLog(state, QStringLiteral("Retrieving any existing rules for library ") + library);
  WriteLog(state, DashLine());

  LoadRuleNames(state, library);
  // This count covers RULE_VALUES rows only; field rows may add rules, so the second count can be
  // larger.
  WriteLog(state, QStringLiteral("%1 rule(s) found").arg(state.Rules.RuleCount));
  WriteLog(state, DashLine());

  LoadFieldsAndSettings(state, library);
  FoldRootFolders(state);
  WriteLog(state, QStringLiteral("%1 rule(s) identified").arg(state.Rules.RuleCount));
  WriteLog(state, DashLine());

  // The default rule is added only when neither names nor field rows gave a rule, and the
  // dictionary query runs only then.
  if (state.Rules.RuleCount == 0) AddDefaultRule(state, library, HasMatterColumn(state));
  WriteLog(state, DashLine());
}

}  // namespace amb
