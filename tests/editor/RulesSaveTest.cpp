// Saving the editor's rules and general settings into the checked libraries, on simulated libraries.
#include <QRegularExpression>

#include "EditorFixture.h"
#include "common/library/LibraryFacts.h"
#include "common/rules/RuleIndexes.h"
#include "common/rules/RuleLoader.h"
#include "editor/RuleListCommands.h"
#include "platform/dmsim/LibraryCheck.h"

using namespace amb;
using namespace amb::test;

namespace {

// Fixture over two simulated libraries started in SetUp. Tests edit state.Rules, save through
// SaveToLibraries, and read the library tables back with SQL.
class RulesSaveTest : public EditorFixture {
 protected:
  void SetUp() override { StartLibraries(); }

  // Fills rule 2 with a value in every field the editor writes.
  void FillTaxRule() {
    // Rule 2 is TAX. Clearing its author source shows the save writing Default in its place. The
    // CR/LF in the autobuilder text shows line breaks being stored as two blanks.
    RuleRecord& rule = state.Rules.RulesArray[2];
    rule[RuleSecurity] = QStringLiteral("GROUP:TAXTEAM = 255");
    rule[RuleForm] = QStringLiteral("FOLDERPROF");
    rule[RuleMasterfolderLibrary] = kLibB;
    rule[RuleProfileForm] = QStringLiteral("DEFPROF");
    rule[RulePurpose] = QStringLiteral("Autobuilder Only");
    rule[RuleWorkspaceName] = QStringLiteral("Tax");
    rule[RuleWorkspaceGroup] = QStringLiteral("TAXTEAM");
    rule[RuleEmailTemplate] = QStringLiteral("%CLIENT.CLIENT_ID%@firm");
    rule[RuleAutobuilderText] = QStringLiteral("line one\r\nline two");
    rule[RuleParseCharacters] = QStringLiteral("\\2");
    rule[RuleWorkspaceAuthor] = QStringLiteral("2");
    rule[RuleQuicksearchRange] = QStringLiteral("30");
    rule[RuleAuthorSource].clear();
  }

  // Selection(true) checks both libraries and Selection(false) only LIBA, as the saved and
  // not-saved counts in the tests below show. General() supplies the settings saved with the
  // rules.
  SaveCounts Save(std::vector<SaveLibraryNode> nodes) { return SaveToLibraries(state, nodes, General(), {}); }

  // Rows as "a|b|c" lines, which show their differences plainly.
  static QStringList Lines(const std::vector<std::vector<QString>>& rows) {
    QStringList lines;
    // Each row becomes one string, so a mismatch shows as a whole differing row rather than a
    // single cell.
    for (const auto& row : rows) lines << QStringList(row.begin(), row.end()).join(u'|');
    return lines;
  }
};

// Saves to both libraries, then reloads each through its own session to check that every rule
// field survives the round trip.
TEST_F(RulesSaveTest, RoundTripThroughEveryCheckedLibrary) {
  FillTaxRule();
  const SaveCounts counts = Save(Selection(true));
  EXPECT_EQ(counts.LibrariesSaved, 2);
  // Two rules in each of two libraries give 4.
  EXPECT_EQ(counts.RulesSaved, 4);
  EXPECT_EQ(counts.LibrariesNotSaved, 0);
  EXPECT_TRUE(counts.Failures.isEmpty());
  const std::vector<RuleRecord> edited = state.Rules.RulesArray;

  for (const QString& library : {kLibA, kLibB}) {
    // A new SharedState sharing only the settings makes the rules come from the library, not from
    // the edited state.
    SharedState fresh;
    fresh.Settings = &settings;
    LogOn(fresh);
    ASSERT_TRUE(ConnectLibrary(fresh, library)) << library.toStdString();
    ASSERT_EQ(fresh.Rules.RuleCount, 2);
    for (int k = 1; k <= 2; ++k) {
      for (int field = RuleName; field <= RuleOverrideRuleParameters; ++field) {
        // The save writes no RULE_ROOT_FOLDER row (see the row tests below), so that field is left
        // out of the comparison.
        if (field == RuleRootFolder || field == RuleUseMasterLibrary) continue;
        QString expected = edited[k][field];
        // Names come back upper-cased and the autobuilder text's CR/LF comes back as two blanks,
        // matching how they were written.
        if (field == RuleName) expected = expected.toUpper();
        if (field == RuleAutobuilderText) expected.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
        EXPECT_EQ(fresh.Rules.RulesArray[k][field], expected)
            << library.toStdString() << " rule " << k << " field " << field;
      }
    }
    // The general settings from General() are stored in each library alongside the rules.
    EXPECT_EQ(fresh.Rules.DefaultWorkspace, QStringLiteral("O'Brien's cases"));
    EXPECT_EQ(fresh.Rules.MaxItemsToSort, 250);
    EXPECT_EQ(fresh.Rules.ContinueOnMove, 1);
  }
}

// Each library saved to gets the index on PROFILE that a saved rule needs, on the columns its
// template and criteria name, and loses it once no saved rule names them, but never an index of
// another maker (LIBA is a SQL Server library, LIBB an Oracle one).
TEST_F(RulesSaveTest, EachLibraryGetsTheIndexesItsSavedRulesNeedAndLosesTheOthers) {
  // Lists index names beginning PROFILE_TREL_. The ESCAPE makes each underscore literal instead of
  // a one-character wildcard.
  const auto ruleIndexes = [&](const QString& library) {
    QStringList names;
    for (const auto& row :
         Query(library, QStringLiteral("SELECT name FROM DOCSADM.sqlite_master WHERE type = "
                                       "'index' AND name LIKE 'PROFILE!_TREL!_%' ESCAPE '!'"))
             .Values)
      names << row[0];
    return names;
  };
  // The expected index covers the template's column plus DOCUMENTTYPE, the column TAX's criteria
  // name.
  const QString custom1 = RuleIndexName({QStringLiteral("CUSTOM1"), QStringLiteral("DOCUMENTTYPE")});
  const QString custom2 = RuleIndexName({QStringLiteral("CUSTOM2"), QStringLiteral("DOCUMENTTYPE")});
  // An index the library's owner made under a name like the program's is never the program's to drop.
  for (const QString& library : {kLibA, kLibB})
    Query(library, QStringLiteral("CREATE INDEX DOCSADM.PROFILE_TREL_MINE ON PROFILE (CUSTOM2)"));
  // Switching TAX's template from CUSTOM1 to CUSTOM2 between saves shows the old index dropped and
  // the new one made. PROFILE_TREL_MINE stays although it matches the name pattern.
  state.Rules.RulesArray[2][RuleTemplate] = QStringLiteral("CUSTOM %\\% %CUSTOM1%");
  Save(Selection(true));
  for (const QString& library : {kLibA, kLibB})
    EXPECT_TRUE(ruleIndexes(library).contains(custom1)) << library.toStdString();
  state.Rules.RulesArray[2][RuleTemplate] = QStringLiteral("CUSTOM %\\% %CUSTOM2%");
  Save(Selection(true));
  for (const QString& library : {kLibA, kLibB}) {
    EXPECT_TRUE(ruleIndexes(library).contains(custom2)) << library.toStdString();
    EXPECT_FALSE(ruleIndexes(library).contains(custom1)) << library.toStdString();
    EXPECT_TRUE(ruleIndexes(library).contains(QStringLiteral("PROFILE_TREL_MINE"))) << library.toStdString();
  }
}

// Every row the save writes for TAX is compared with a fixed list. Text values sit in CHAR_VAL
// with INT_VAL 2 and KEY_TYPE 1. Numbers and checks sit in INT_VAL with KEY_TYPE 2.
TEST_F(RulesSaveTest, OneRuleIsWrittenAsTheseRows) {
  FillTaxRule();
  Save(Selection(false));
  const auto rows =
      Query(kLibA, QStringLiteral("SELECT SECTION_KEY, CHAR_VAL, INT_VAL, KEY_TYPE "
                                  "FROM DOCSADM.TREL_SETTINGS WHERE SUB_KEY = 'TAX' ORDER BY SECTION_KEY"))
          .Values;
  // Fields FillTaxRule leaves alone carry the fixture's values, such as TAX's template and
  // criteria.
  const std::vector<std::vector<QString>> golden = {
      {"RULE_ADDLASTEDITEDBY", "", "0", "2"},
      {"RULE_ADDLOCALITEMS", "", "1", "2"},
      {"RULE_ADDPGLINKS", "", "0", "2"},
      {"RULE_ADDREMOTEITEMS", "", "1", "2"},
      {"RULE_APPEND_TRUSTEES", "", "1", "2"},
      {"RULE_AUTHOR_SOURCE", "Default", "2", "1"},
      {"RULE_AUTOBUILDER_TEXT", "line one  line two", "2", "1"},
      {"RULE_AUTOFOLDER_LEVEL", "", "0", "2"},
      {"RULE_AUTO_CREATE_FOLDERS", "", "1", "2"},
      {"RULE_CREATE_PUBLIC_FOLDERS", "", "1", "2"},
      {"RULE_DOCTYPE_SOURCE", "Default", "2", "1"},
      {"RULE_EMAIL_LEVEL", "", "0", "2"},
      {"RULE_EMAIL_TEMPLATE", "%CLIENT.CLIENT_ID%@firm", "2", "1"},
      {"RULE_EMPTY_FOLDERS", "", "0", "2"},
      {"RULE_FORM", "FOLDERPROF", "2", "1"},
      {"RULE_MASTERFOLDER_LIBRARY", "LIBB", "2", "1"},
      {"RULE_MOVE_INTO", "", "0", "2"},
      {"RULE_MOVE_OK", "", "0", "2"},
      {"RULE_OVERRIDERULEPARAMETERS", "", "0", "2"},
      {"RULE_PARSECHARACTERS", "\\2", "2", "1"},
      {"RULE_PROFILE_FORM", "DEFPROF", "2", "1"},
      {"RULE_PROFILE_INHERIT_SECURITY", "", "1", "2"},
      {"RULE_PURPOSE", "Autobuilder Only", "2", "1"},
      {"RULE_QUICKSEARCH_AUTHOR", "", "1", "2"},
      {"RULE_QUICKSEARCH_FILTER", "", "0", "2"},
      {"RULE_QUICKSEARCH_RANGE", "", "30", "2"},
      {"RULE_QUICKSEARCH_TYPIST", "", "1", "2"},
      {"RULE_RETROACTIVE", "", "0", "2"},
      {"RULE_SECURITY", "GROUP:TAXTEAM = 255", "2", "1"},
      {"RULE_TEMPLATE", "TAX %\\% %CLIENT.CLIENT_ID%", "2", "1"},
      {"RULE_VALUES", "%DOCUMENTTYPE.TYPE_ID% = 'TAX'", "2", "1"},
      {"RULE_WORKSPACE_AGE", "", "0", "2"},
      {"RULE_WORKSPACE_AUTHOR", "", "2", "2"},
      {"RULE_WORKSPACE_GROUP", "TAXTEAM", "2", "1"},
      {"RULE_WORKSPACE_NAME", "Tax", "2", "1"},
      {"RULE_WORKSPACE_TYPIST", "", "0", "2"},
  };
  QStringList written = Lines(rows);
  QStringList expected = Lines(golden);
  // Sorting both lists makes only the set of rows matter, not their order.
  written.sort();
  expected.sort();
  EXPECT_EQ(written, expected);
  // The in-memory record gets Default too, not just the stored row.
  EXPECT_EQ(state.Rules.RulesArray[2][RuleAuthorSource], QStringLiteral("Default"));
}

// Fields at their list's default (default form, no master library, all modules) get no row for
// DEFAULT. The SETTINGS section holds the general settings, one row per SUB_KEY.
TEST_F(RulesSaveTest, RowsLeftOutForDefaultValuesAndSettingsRows) {
  RuleRecord& rule = state.Rules.RulesArray[1];
  rule[RuleForm] = rule[RuleProfileForm] = QStringLiteral("***DEFAULT FORM***");
  rule[RuleMasterfolderLibrary] = QStringLiteral("***NONE***");
  rule[RulePurpose] = QStringLiteral("***ALL MODULES***");
  Save(Selection(false));
  const QStringList sections = [&] {
    QStringList s;
    // Rows come as section then key, and only those for DEFAULT are kept.
    for (const auto& row : SystemRowValues(kLibA))
      if (row[1] == QLatin1String("DEFAULT")) s << row[0];
    return s;
  }();
  for (const char* absent :
       {"RULE_FORM", "RULE_PROFILE_FORM", "RULE_PURPOSE", "RULE_MASTERFOLDER_LIBRARY", "RULE_ROOT_FOLDER"})
    EXPECT_FALSE(sections.contains(QLatin1String(absent))) << absent;
  const auto settingsRows =
      Query(kLibA, QStringLiteral("SELECT SUB_KEY, CHAR_VAL, INT_VAL FROM DOCSADM.TREL_SETTINGS "
                                  "WHERE SECTION_KEY = 'SETTINGS' ORDER BY SUB_KEY"))
          .Values;
  // Text settings fill CHAR_VAL and numeric ones INT_VAL, with the other column left empty.
  const std::vector<std::vector<QString>> expected = {
      {"CONTINUEONMOVE", "", "1"},
      {"DEFAULT_FOLDER_LIBRARY", "***NONE***", ""},
      {"DEFAULT_WORKSPACE", "O'Brien's cases", ""},
      {"DODELETEDDOCS", "", "0"},
      {"EMAIL_SERVER", "mail.firm", ""},
      {"MAXITEMSTOSORT", "", "250"},
      {"REPROFILEONMOVE", "", "0"},
      {"TOPLEVELWARNING", "", "0"},
      {"WORKSPACETHISUSER", "", "0"},
  };
  EXPECT_EQ(Lines(settingsRows), Lines(expected));
  EXPECT_EQ(state.Rules.DefaultWorkspace, QStringLiteral("O'Brien's cases"));
  EXPECT_EQ(state.Rules.PeopleWsValue, QString());
}

// A rule stored in LIBB beforehand shows that an unchecked library's rows are not touched. Each
// skipped piece is logged: the general settings, then each rule by name.
TEST_F(RulesSaveTest, UncheckedLibraryKeepsItsRowsAndIsReported) {
  StoreRule(kLibB, QStringLiteral("B OWN"), 1, QStringLiteral("x"), QStringLiteral("y"));
  const auto before = SystemRows(kLibB);
  const SaveCounts counts = Save(Selection(false));
  EXPECT_EQ(SystemRows(kLibB), before);
  EXPECT_EQ(counts.LibrariesSaved, 1);
  EXPECT_EQ(counts.LibrariesNotSaved, 1);
  EXPECT_EQ(counts.RulesNotSaved, 2);
  EXPECT_TRUE(Logged(QStringLiteral("Not saving General Settings to library LIBB")));
  EXPECT_TRUE(Logged(QStringLiteral("Not saving Rule TAX to library LIBB")));
}

TEST_F(RulesSaveTest, UncheckedRuleIsRemovedFromThatLibraryOnly) {
  std::vector<SaveLibraryNode> nodes = Selection(true);
  // Unchecks TAX under LIBB only. LIBB then keeps just DEFAULT's RULE_VALUES row, while LIBA keeps
  // both.
  nodes[1].Rules[1].Checked = false;
  Save(nodes);
  const QString query = QStringLiteral(
      "SELECT SUB_KEY FROM DOCSADM.TREL_SETTINGS WHERE SECTION_KEY = 'RULE_VALUES' "
      "ORDER BY INT_VAL");
  EXPECT_EQ(Query(kLibA, query).Count(), 2u);
  EXPECT_EQ(Query(kLibB, query).Values, (std::vector<std::vector<QString>>{{"DEFAULT"}}));
}

// Rows of other sections survive a save, but RULE_EMAIL_NAME rows stay only for rules written this
// time. TAX keeps its row, while GONE, which names no rule, loses its row. The RULE_ROOT_FOLDER
// row is removed.
TEST_F(RulesSaveTest, OtherRowFamiliesStayAndOnlyWrittenRulesKeepTheirMailRows) {
  const QString insert = QStringLiteral(
      "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, KEY_TYPE) "
      "VALUES ('AMBRELLIS', '%1', '%2', '%3', 1)");
  Exec(kLibA, insert.arg("RULE_EMAIL_NAME", "TAX", "Tax mail"));
  Exec(kLibA, insert.arg("RULE_EMAIL_NAME", "GONE", "Old mail"));
  Exec(kLibA, insert.arg("SUBSCRIPTION", "EMAIL_SERVER", "kept"));
  Exec(kLibA, insert.arg("RULE_ROOT_FOLDER", "TAX", "Root"));
  RetrieveRules(state);  // the rows were there when the rules were loaded
  Save(Selection(false));
  const auto rows = SystemRowValues(kLibA);
  const auto has = [&rows](const char* section, const char* key) {
    for (const auto& row : rows)
      if (row[0] == QLatin1String(section) && row[1] == QLatin1String(key)) return true;
    return false;
  };
  EXPECT_TRUE(has("RULE_EMAIL_NAME", "TAX"));
  EXPECT_FALSE(has("RULE_EMAIL_NAME", "GONE"));
  EXPECT_TRUE(has("SUBSCRIPTION", "EMAIL_SERVER"));
  // The general setting lives in SETTINGS, a separate row from the SUBSCRIPTION row with the same
  // key.
  EXPECT_TRUE(has("SETTINGS", "EMAIL_SERVER"));
  EXPECT_FALSE(has("RULE_ROOT_FOLDER", "TAX"));
}

// Replays the save once for each statement the first save issued, failing just that statement each
// time. The library must be left exactly as before, except when the failure falls in the cleanup
// or index steps, which let the save stand.
TEST_F(RulesSaveTest, AFailureAtAnyStatementLeavesTheLibraryAsItWas) {
  const auto beforeRows = SystemRowValues(kLibA);
  const QStringList before = SystemRows(kLibA);
  const std::vector<RuleRecord> rules = state.Rules.RulesArray;
  // StatementMark and StatementsSince capture every statement the first, successful save sent;
  // this is the list to fail one by one.
  const size_t mark = StatementMark();
  Save(Selection(false));
  const QStringList statements = StatementsSince(mark);
  ASSERT_GT(statements.size(), 10);
  const auto after = SystemRows(kLibA);

  // Some statements carry an underscore and 12 hex digits. The escaped statement has that part
  // widened to a pattern so the failure matches the statement whatever digits it carries.
  static const QRegularExpression token(QStringLiteral("_[0-9A-F]{12}"));
  for (const QString& statement : statements) {
    // Put the library back as it was before each attempt.
    Exec(kLibA, QStringLiteral("DELETE FROM DOCSADM.TREL_SETTINGS"));
    // Rows are re-inserted as read. A null text becomes NULL, other text is quoted with its single
    // quotes doubled, and an empty number becomes NULL.
    for (const auto& row : beforeRows)
      Exec(kLibA,
           QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, "
                          "INT_VAL, KEY_TYPE) VALUES ('AMBRELLIS', '%1', '%2', %3, %4, %5)")
               .arg(row[0], row[1],
                    row[2].isNull() ? QStringLiteral("NULL")
                                    : u'\'' + QString(row[2]).replace(u'\'', "''") + u'\'',
                    row[3].isEmpty() ? QStringLiteral("NULL") : row[3], row[4]));
    ASSERT_EQ(SystemRows(kLibA), before);
    // Indexes made by the previous attempt are dropped so each attempt issues its index statements
    // again.
    for (const auto& index :
         Query(kLibA, QStringLiteral("SELECT name FROM DOCSADM.sqlite_master WHERE type = "
                                     "'index' AND name LIKE 'PROFILE!_TREL!_%' ESCAPE '!'"))
             .Values)
      Exec(kLibA, QStringLiteral("DROP INDEX DOCSADM.") + index[0]);
    // Reloading from the restored rows makes each attempt save the same records as the first.
    RetrieveRules(state);
    ASSERT_EQ(state.Rules.RulesArray.size(), rules.size());
    QString pattern = QRegularExpression::escape(statement);
    pattern.replace(token, QStringLiteral("_[0-9A-F]{12}"));
    // Anchoring the whole statement makes only that exact statement fail, with error 8152 and its
    // truncation message.
    Hooks().FailStatement(u'^' + pattern + u'$', 8152,
                          QStringLiteral("String or binary data would be truncated."));
    const SaveCounts counts = Save(Selection(false));
    // A failing DELETE that names REPLACED still leaves the library counted as saved.
    const bool cleanUp =
        statement.startsWith(QStringLiteral("DELETE")) && statement.contains(QStringLiteral("REPLACED"));
    if (cleanUp) {
      EXPECT_EQ(counts.LibrariesSaved, 1) << statement.toStdString();
      continue;
    }
    // The indexes the saved rules need are looked for once the rules are saved: a failure there is a
    // warning in the log, and the save stands.
    if (statement.contains(QStringLiteral("sys.indexes")) ||
        statement.contains(QStringLiteral("DOCSCOLUMN")) ||
        statement.startsWith(QStringLiteral("CREATE INDEX"))) {
      EXPECT_EQ(counts.LibrariesSaved, 1) << statement.toStdString();
      EXPECT_TRUE(LogText().contains(QStringLiteral("in library LIBA could not be looked for")) ||
                  LogText().contains(
                      QStringLiteral("The indexes the rules of library LIBA need could not be looked for")) ||
                  LogText().contains(QStringLiteral("could not be created in library LIBA")))
          << statement.toStdString();
      continue;
    }
    // Any other failure leaves every row as it was and the library unsaved.
    EXPECT_EQ(SystemRows(kLibA), before) << statement.toStdString();
    EXPECT_EQ(counts.LibrariesSaved, 0) << statement.toStdString();
    EXPECT_EQ(counts.LibrariesNotSaved, 2) << statement.toStdString();  // B was not checked
    EXPECT_FALSE(counts.Failures.isEmpty()) << statement.toStdString();
    EXPECT_TRUE(SaveSummaryText(counts).contains(QStringLiteral("Error: nothing was saved to library LIBA")));
  }
  (void)after;
}

// A rule with empty criteria is left out and named with its library in RulesLeftOut, while the
// other rule is still saved.
TEST_F(RulesSaveTest, RuleWithoutCriteriaIsReportedAsNotSaved) {
  state.Rules.RulesArray[2][RuleCriteria].clear();
  const SaveCounts counts = Save(Selection(false));
  EXPECT_EQ(counts.RulesSaved, 1);
  EXPECT_EQ(counts.RulesNotSaved, 3);  // and the two under the unchecked library
  EXPECT_EQ(counts.RulesLeftOut, QStringList{QStringLiteral("TAX (LIBA)")});
  EXPECT_TRUE(SaveSummaryText(counts).contains(QStringLiteral("NOT saved")));
}

// A library that fails a check before the save: how the session and the library are laid, and the
// refusal it gives, logged or in a box.
struct SaveRefusal {
  const char* Title;
  // Adjust changes the simulated session before the libraries start.
  std::function<void(dmsim::SessionConfig&)> Adjust;
  // When set, LIBB's NEEDS_FOLDERING table is dropped after start.
  bool DropQueueTable;
  const char* Refusal;
  // Whether the refusal appears in a message box answered OK, or only in the log.
  bool Boxed;
};

// Runs each refusal case with its own session adjustment applied at start.
class RulesSaveRefusalTest : public RulesSaveTest, public ::testing::WithParamInterface<SaveRefusal> {
 protected:
  void SetUp() override { StartLibraries(GetParam().Adjust); }
};

// A library that fails its pre-save checks is unchecked in the passed nodes. It is counted as not
// saved along with its two rules and gets no rows at all.
TEST_P(RulesSaveRefusalTest, LibraryThatFailsItsChecksIsUncheckedAndUntouched) {
  const SaveRefusal& c = GetParam();
  if (c.DropQueueTable) Exec(kLibB, QStringLiteral("DROP TABLE DOCSADM.NEEDS_FOLDERING"));
  if (c.Boxed) dialogs.Expect(BoxAnswer::Ok);
  std::vector<SaveLibraryNode> nodes = Selection(true);
  const SaveCounts counts = SaveToLibraries(state, nodes, General(), {});
  EXPECT_FALSE(nodes[1].Checked);
  EXPECT_EQ(counts.LibrariesNotSaved, 1);
  EXPECT_EQ(counts.RulesNotSaved, 2);
  EXPECT_TRUE(SystemRows(kLibB).empty());
  if (!c.Boxed) {
    EXPECT_TRUE(Logged(QString::fromUtf8(c.Refusal)));
    return;
  }
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QString::fromUtf8(c.Refusal));
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RulesSaveRefusalTest,
    ::testing::Values(
        SaveRefusal{"NoQueueTable",
                    {},
                    true,
                    "Warning: Needs_Foldering table not found in LIBB - unable to save settings for this "
                    "library.",
                    false},
        // LIBB's user holds neither of the folder rights.
        SaveRefusal{"NoFolderRights",
                    [](dmsim::SessionConfig& c) {
                      c.Libraries[1].UserProperties = {{"User.ManageRootFolders", "False"},
                                                       {"User.CreateFolder", "False"}};
                    },
                    false,
                    "Error: DMADMIN does not have rights to manage folders in library LIBB - unable to save "
                    "settings for this library.",
                    true}),
    [](const ::testing::TestParamInfo<SaveRefusal>& info) { return std::string(info.param.Title); });

// Runs the whole save command. Afterwards the session is back on LIBA, KeepLoadedRules is false
// again, the main tree is rebuilt once and one summary box gives the totals.
TEST_F(RulesSaveTest, SaveCommandRestoresTheLoadedRulesFlagAndTheStartingLibrary) {
  state.Rules.KeepLoadedRules = false;
  SaveSteps steps;
  steps.GeneralSettings = [this] { return General(); };
  steps.PrepareLibraries = [this] { return Selection(true); };
  steps.AskFirst = false;
  int rebuilt = 0;
  steps.RebuildMainTree = [&rebuilt] { ++rebuilt; };
  state.Program.MailAvailable = true;
  dialogs.Expect(BoxAnswer::Ok);  // the summary
  SaveRulesAndSettings(state, editor, steps);
  EXPECT_EQ(ConnectedLibraryName(state), kLibA);
  EXPECT_FALSE(state.Rules.KeepLoadedRules);
  EXPECT_TRUE(editor.RulesSaved);
  EXPECT_EQ(rebuilt, 1);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  // 18 settings over 2 libraries is 9 general-setting rows per library, the count listed in the
  // SETTINGS test.
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("4 Rule(s) and 18 Setting(s) were saved to 2 Libraries."));
  EXPECT_EQ(ui.CheckValue(QStringLiteral("CheckLogMethod")), 1);
}

// The template limit is 1024 characters. 1025 stops the save with a warning box and a log line
// before any row is written.
TEST_F(RulesSaveTest, OverLongTextsStopTheSaveBeforeAnythingIsWritten) {
  const auto before = SystemRows(kLibA);
  SaveSteps steps;
  steps.GeneralSettings = [this] { return General(); };
  steps.PrepareLibraries = [this] { return Selection(false); };
  steps.AskFirst = false;
  state.Program.MailAvailable = true;
  state.Rules.RulesArray[2][RuleTemplate] = QString(1025, u'x');
  dialogs.Expect(BoxAnswer::Ok);
  SaveRulesAndSettings(state, editor, steps);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
  EXPECT_EQ(SystemRows(kLibA), before);
  EXPECT_TRUE(Logged(QStringLiteral("Length Exceeds 1024 for Rule TAX")));

  // Exactly 1,024 characters fit and come back whole.
  state.Rules.RulesArray[2][RuleTemplate] = QString(1024, u'y');
  dialogs.Expect(BoxAnswer::Ok);
  SaveRulesAndSettings(state, editor, steps);
  // Reading the stored value back shows that 1024 characters are kept whole, not cut.
  EXPECT_EQ(Scalar(kLibA, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                         "WHERE SECTION_KEY = 'RULE_TEMPLATE' AND SUB_KEY = 'TAX'")),
            QString(1024, u'y'));
}

// Edits the rule list through its commands, then saves. RULE_VALUES rows must keep the list order
// in INT_VAL and the names as typed, trimmed of blanks.
TEST_F(RulesSaveTest, ListCommandsThenSaveGiveTheStoredOrderAndNames) {
  RuleControls form;
  form.AuthorSource = form.DocTypeSource = QStringLiteral("Default");
  SetRule(state, editor, 1, 0, form);
  editor.Lists.Purposes = PurposeEntries();
  dialogs.ExpectText(QStringLiteral("  Wills  "));  // New
  EXPECT_TRUE(NewRuleCommand(state, editor, form).Changed);
  form.Template = {{QStringLiteral("WILLS"), QStringLiteral("0")}};
  dialogs.ExpectText(QStringLiteral("Trusts"));  // Copy of Wills
  EXPECT_TRUE(CopyRuleCommand(state, editor, form).Changed);
  editor.ShownRule = 2;  // TAX
  SetRule(state, editor, 2, 0, form);
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_TRUE(RemoveRuleCommand(state, editor).Changed);
  editor.ShownRule = 4;  // Trusts up one place, over Wills
  SetRule(state, editor, 4, 0, form);
  form.Criteria = QStringLiteral("%TRUSTS%");  // an unsaved edit that moves with the rule
  dialogs.Expect(BoxAnswer::Ok);
  // Moving Trusts over Wills, confirmed by one OK box, carries the form's unsaved criteria along,
  // as the saved Estates row shows.
  EXPECT_TRUE(MoveRuleCommand(state, editor, form, false).Changed);
  EXPECT_EQ(editor.RuleList, (QStringList{"DEFAULT", "**DELETED**", "Trusts", "Wills"}));
  dialogs.ExpectText(QStringLiteral("Estates"));  // Rename Trusts
  EXPECT_TRUE(RenameRuleCommand(state, editor).Changed);

  // One LIBA node with every listed rule checked, taken from ListedRuleNames.
  std::vector<SaveLibraryNode> nodes{{kLibA, true, {}}};
  for (const QString& rule : ListedRuleNames(state)) nodes[0].Rules.push_back({rule, true});
  SaveToLibraries(state, nodes, General(), {});
  const auto rows =
      Query(kLibA, QStringLiteral("SELECT SUB_KEY, INT_VAL, CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                  "WHERE SECTION_KEY = 'RULE_VALUES' ORDER BY INT_VAL"))
          .Values;
  // INT_VAL is the list position. The removed rule's place 2 gets no row, so Estates and Wills
  // keep 3 and 4.
  const std::vector<std::vector<QString>> expected = {
      {"DEFAULT", "1", "%APPLICATION.APPLICATION% <> 'FOLDER'"},
      {"Estates", "3", "%TRUSTS%"},
      {"Wills", "4", "%APPLICATION.APPLICATION% <> 'FOLDER'"},
  };
  EXPECT_EQ(Lines(rows), Lines(expected));
}

}  // namespace
