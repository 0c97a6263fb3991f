/*
 * Tests RetrieveRules, which reads TREL_SETTINGS rows under the AMBRELLIS master key into a
 * 1-based array of rule records and into the rule-level settings. SetUp connects MAINLIB and
 * creates the settings table. The helpers insert rows as the rules editor stores them, with
 * KEY_TYPE 1 for text rows and 2 for numeric rows. Tests check the order of the rules, how values
 * are trimmed, cut or defaulted, the reset when no table is flagged, and the default rule made
 * when no rule is stored.
 */
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "common/rules/RuleLoader.h"

using namespace amb;
using amb::test::Engine;

namespace {

const QString kMain = QStringLiteral("MAINLIB");

// A text of exactly `length` characters whose every stretch is different, ending in a letter.
QString LongText(const QString& stem, int length) {
  // Repeats the stem plus a four-digit counter and a blank until the length is reached, cuts the
  // text one character short and ends it in Z. For stem "ab" and length 10, "ab0000 ab0001 " is
  // cut to "ab0000 ab" and becomes "ab0000 abZ". The closing letter means trimming cannot shorten
  // the text.
  QString text;
  for (int i = 0; text.size() < length; ++i)
    text += QStringLiteral("%1%2 ").arg(stem, QString::number(i).rightJustified(4, u'0'));
  text.truncate(length - 1);
  return text + u'Z';
}

// Makes an SQL string literal by doubling each quote, so O'Brien becomes 'O''Brien'.
QString Literal(const QString& value) {
  QString quoted = value;
  return u'\'' + quoted.replace(u'\'', QStringLiteral("''")) + u'\'';
}

class RuleLoaderTest : public test::LibraryFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartSession({{kMain, GetParam()}});
    // ClientName feeds the default rule's template, as DefaultRuleFollowsTheMatterColumn shows.
    state.Program.ClientName = QStringLiteral("ACME");
    ASSERT_TRUE(ConnectLibrary(state, kMain));
    ASSERT_TRUE(SetupSettingsTable(state));
  }

  // One row of TREL_SETTINGS, as the rules editor writes it; an empty optional is NULL.
  void Row(const char* master, const char* section, const QString& sub, std::optional<int> keyType,
           std::optional<QString> text, std::optional<int> number) {
    // Writes NULL for an empty optional, and otherwise the value passed through the given
    // formatter.
    const auto value = [](const auto& v, const auto& show) { return v ? show(*v) : QStringLiteral("NULL"); };
    Exec(kMain,
         QStringLiteral(
             "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, CHAR_VAL, "
             "INT_VAL) VALUES ('%1', '%2', %3, %4, %5, %6)")
             .arg(QLatin1String(master), QLatin1String(section), Literal(sub),
                  value(keyType, [](int n) { return QString::number(n); }),
                  value(text, [](const QString& t) { return Literal(t); }),
                  value(number, [](int n) { return QString::number(n); })));
  }
  void RuleText(const char* section, const QString& rule, const QString& text, int position = 1) {
    Row("AMBRELLIS", section, rule, 1, text, position);
  }
  void RuleNumber(const char* section, const QString& rule, std::optional<int> value) {
    Row("AMBRELLIS", section, rule, 2, std::nullopt, value);
  }
  void TextSetting(const char* key, const QString& value) {
    Row("AMBRELLIS", "SETTINGS", QString::fromLatin1(key), 1, value, std::nullopt);
  }
  void NumberSetting(const char* key, int value) {
    // Numeric settings pass an empty text rather than none, so CHAR_VAL is written as '' and not
    // as NULL.
    Row("AMBRELLIS", "SETTINGS", QString::fromLatin1(key), 2, QString(), value);
  }

  // Indexes the array directly, so Rule(1) is the first rule and slot 0 holds no rule.
  const RuleRecord& Rule(int r) const { return state.Rules.RulesArray[static_cast<size_t>(r)]; }
};

TEST_P(RuleLoaderTest, LoadsRulesAndSettingsExactlyAsStored) {
  // The long values check that 1000-character criteria and an 800-character template are read
  // whole. The e-mail name is 300 characters with two leading blanks and is expected cut to 254.
  const QString criteria = LongText(QStringLiteral("%PROFILE.DOCNAME% <> 'C"), 1000);
  const QString longTemplate = LongText(QStringLiteral("%AUTHOR.USER_ID% %\\% T"), 800);
  const QString emailName = QStringLiteral("  ") + LongText(QStringLiteral("%MATTER.MATTER_ID%"), 298);

  // Tax Files is inserted first but with position 2, so the order checked below has to come from
  // the position, not the insertion.
  RuleText("RULE_VALUES", QStringLiteral("Tax Files"), QStringLiteral("%PROFILE.TYPE_ID% = 'TAX'"), 2);
  RuleText("RULE_VALUES", QStringLiteral("Alpha"), criteria, 1);
  RuleText("RULE_TEMPLATE", QStringLiteral("Tax Files"), QStringLiteral("A %\\% B"), 2);
  RuleText("RULE_ROOT_FOLDER", QStringLiteral("Tax Files"), QStringLiteral("Clients"), 2);
  RuleNumber("RULE_MOVE_INTO", QStringLiteral("Tax Files"), 1);
  // The blanks around the template must be trimmed away.
  RuleText("RULE_TEMPLATE", QStringLiteral("Alpha"),
           QStringLiteral("  ") + longTemplate + QStringLiteral("   "));
  // A root folder of *none* leaves the root empty and the template without a prefix.
  RuleText("RULE_ROOT_FOLDER", QStringLiteral("Alpha"), QStringLiteral("*none*"));
  // NULL reads as 0, not as the field's default of 1.
  RuleNumber("RULE_ADDREMOTEITEMS", QStringLiteral("Alpha"), std::nullopt);
  // A lowercase name with a trailing blank still lands on ALPHA, so names are matched after
  // trimming and upper-casing.
  RuleText("RULE_AUTHOR_SOURCE", QStringLiteral("alpha "), QStringLiteral("Profile"));
  Row("AMBRELLIS", "RULE_EMAIL_NAME", QStringLiteral("Alpha"), std::nullopt, emailName, std::nullopt);
  Row("AMBRELLIS", "RULE_EMAIL_LIBRARY", QStringLiteral("Alpha"), std::nullopt, QStringLiteral(" LIB2 "),
      std::nullopt);
  RuleText("RULE_SECURITY", QStringLiteral("zed"), QStringLiteral("GROUP:DOCS_USERS = 45"));
  // An unknown section still yields a rule, OMEGA, with no field set from that row.
  RuleText("RULE_NO_SUCH_FIELD", QStringLiteral("Omega"), QStringLiteral("ignored"));
  // Only some settings are trimmed. The exclude column and the e-mail server lose their blanks,
  // while the default folder library and the rule's e-mail library keep theirs.
  TextSetting("PROFILE_EXCLUDE_COLUMN", QStringLiteral(" EXCLUDE_FILING "));
  TextSetting("PEOPLE_WS_COLUMN", QStringLiteral("DISABLED"));
  TextSetting("PEOPLE_WS_VALUE", QStringLiteral("N"));
  TextSetting("DEFAULT_WORKSPACE", QStringLiteral("My Work"));
  TextSetting("EMAIL_SERVER", QStringLiteral("smtp.example.com "));
  TextSetting("DEFAULT_FOLDER_LIBRARY", QStringLiteral("  OTHERLIB  "));
  // An unknown setting key, a row under another master key and a SUBSCRIPTION row are stored as
  // well; the rule count below shows that none of them adds a rule.
  TextSetting("NOT_A_SETTING", QStringLiteral("x"));
  NumberSetting("CONTINUEONMOVE", 1);
  NumberSetting("REPROFILEONMOVE", 1);
  NumberSetting("WORKSPACETHISUSER", 0);
  NumberSetting("TOPLEVELWARNING", 1);
  NumberSetting("DODELETEDDOCS", 1);
  NumberSetting("MAXITEMSTOSORT", 500);
  Row("TRELMONITOR", "SQL_LOGIN", kMain, 1, QStringLiteral("sa:secret"), std::nullopt);
  Row("AMBRELLIS", "SUBSCRIPTION", QStringLiteral("SEARCH_FORMS"), std::nullopt, QStringLiteral("DEF_PROF"),
      11);

  RetrieveRules(state);

  // Four rules sit in slots 1 to 4 of a five-slot array.
  ASSERT_EQ(state.Rules.RuleCount, 4);
  ASSERT_EQ(state.Rules.RulesArray.size(), 5u);
  // Rules with criteria in their position's order, then the others as their names sort.
  const QStringList names{Rule(1)[RuleName], Rule(2)[RuleName], Rule(3)[RuleName], Rule(4)[RuleName]};
  EXPECT_EQ(names, (QStringList{QStringLiteral("ALPHA"), QStringLiteral("TAX FILES"), QStringLiteral("OMEGA"),
                                QStringLiteral("ZED")}));
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(Rule(r)[RuleLibrary], kMain);

  const RuleRecord& alpha = Rule(1);
  EXPECT_EQ(alpha[RuleCriteria], criteria);
  EXPECT_EQ(alpha[RuleTemplate], longTemplate);
  EXPECT_EQ(alpha[RuleRootFolder], QString());
  EXPECT_EQ(alpha[RuleAddRemoteItems], QStringLiteral("0"));
  EXPECT_EQ(alpha[RuleAuthorSource], QStringLiteral("Profile"));
  EXPECT_EQ(alpha[RuleEmailName], emailName.left(254));
  EXPECT_EQ(alpha[RuleEmailLibrary], QStringLiteral(" LIB2 "));
  // A rule with criteria gets defaults for the fields it has no row for: auto-create 1, the
  // default form, all modules, and an empty master-library flag.
  EXPECT_EQ(alpha[RuleAutoCreateFolders], QStringLiteral("1"));
  EXPECT_EQ(alpha[RuleProfileForm], QStringLiteral("***DEFAULT FORM***"));
  EXPECT_EQ(alpha[RulePurpose], QStringLiteral("***All Modules***"));
  EXPECT_EQ(alpha[RuleUseMasterLibrary], QString());

  const RuleRecord& tax = Rule(2);
  EXPECT_EQ(tax[RuleCriteria], QStringLiteral("%PROFILE.TYPE_ID% = 'TAX'"));
  // The root folder is put in front of the template, joined by the %\% separator.
  EXPECT_EQ(tax[RuleTemplate], QStringLiteral("Clients %\\% A %\\% B"));
  EXPECT_EQ(tax[RuleMoveInto], QStringLiteral("1"));
  EXPECT_EQ(tax[RuleDoctypeSource], QStringLiteral("Default"));

  // Met by field rows alone.
  for (int r : {3, 4}) {
    // Rules without criteria get other defaults than ALPHA: 0 for the master-library flag and for
    // the purpose, and no profile form.
    EXPECT_EQ(Rule(r)[RuleCriteria], QString());
    EXPECT_EQ(Rule(r)[RuleUseMasterLibrary], QStringLiteral("0"));
    EXPECT_EQ(Rule(r)[RuleProfileForm], QString());
    EXPECT_EQ(Rule(r)[RulePurpose], QStringLiteral("0"));
    EXPECT_EQ(Rule(r)[RuleQuicksearchAuthor], QStringLiteral("1"));
  }
  EXPECT_EQ(Rule(4)[RuleSecurity], QStringLiteral("GROUP:DOCS_USERS = 45"));

  EXPECT_EQ(state.Rules.ProfileExcludeColumn, QStringLiteral("EXCLUDE_FILING"));
  EXPECT_EQ(state.Rules.PeopleWsColumn, QStringLiteral("DISABLED"));
  EXPECT_EQ(state.Rules.PeopleWsValue, QStringLiteral("N"));
  EXPECT_EQ(state.Rules.DefaultWorkspace, QStringLiteral("My Work"));
  EXPECT_EQ(state.Rules.EmailServer, QStringLiteral("smtp.example.com"));
  EXPECT_EQ(state.Rules.DefaultFolderLibrary, QStringLiteral("  OTHERLIB  "));
  EXPECT_EQ(state.Rules.ContinueOnMove, 1);
  EXPECT_EQ(state.Rules.ReprofileOnMove, 1);
  EXPECT_EQ(state.Rules.WorkspaceThisUser, 0);
  EXPECT_EQ(state.Rules.TopLevelWarning, 1);
  EXPECT_EQ(state.Rules.DoDeletedDocs, 1);
  EXPECT_EQ(state.Rules.MaxItemsToSort, 500);
  // The found count is the rules with criteria; the identified count is all rules.
  EXPECT_TRUE(Logged(QStringLiteral("2 rule(s) found")));
  EXPECT_TRUE(Logged(QStringLiteral("4 rule(s) identified")));
}

TEST_P(RuleLoaderTest, AnotherLibraryLeavesNothingBehind) {
  // Values left from an earlier library have to be cleared when the flag says the table is
  // missing.
  state.Rules.EmailServer = QStringLiteral("left over");
  state.Rules.MaxItemsToSort = 7;
  state.Rules.RulesArray.resize(3);
  state.Rules.RuleCount = 2;
  state.Library.SettingsTableExists = false;
  RetrieveRules(state);
  EXPECT_EQ(state.Rules.RuleCount, 0);
  // An empty result still keeps the unused slot 0.
  EXPECT_EQ(state.Rules.RulesArray.size(), 1u);
  EXPECT_EQ(state.Rules.EmailServer, QString());
  EXPECT_EQ(state.Rules.MaxItemsToSort, 0);
  EXPECT_TRUE(Logged(QStringLiteral("Error: Unable to retrieve rules in library MAINLIB")));
}

TEST_P(RuleLoaderTest, DefaultRuleFollowsTheMatterColumn) {
  const struct {
    const char* clientName;
    bool matter;
    const char* templateStart;
  } cases[] = {
      {"ACME", true,
       "ACME MATTERS %\\% [%MATTER.CLIENT_ID.CLIENT_ID%] %MATTER.CLIENT_ID.CLIENT_NAME% %\\% "
       "[%MATTER.CLIENT_ID.CLIENT_ID%.%MATTER.MATTER_ID%] %MATTER.MATTER_NAME% %\\% %DOCUMENTTYPE.TYPE_ID%"},
      {"", true, " MATTERS %\\% "},
      {"ACME", false,
       "%LIBRARY% %\\% %AUTHOR.PRIMARY_GROUP.GROUP_ID% %\\% %AUTHOR.USER_ID% (%AUTHOR.FULL_NAME%) %\\% "
       "%DOCUMENTTYPE.TYPE_ID%"},
  };
  for (const auto& c : cases) {
    // MATTER is removed from the dictionary only in the last case, which runs after the two cases
    // that need it; the deletion is not undone.
    if (!c.matter)
      Exec(kMain,
           QStringLiteral("DELETE FROM DOCSADM.DOCSCOLUMN WHERE COLNAME = 'MATTER' AND TBNAME = 'PROFILE'"));
    // An empty client name leaves the template starting with a blank before MATTERS.
    state.Program.ClientName = QString::fromLatin1(c.clientName);
    RetrieveRules(state);
    // With no rule rows stored, exactly one default rule appears.
    ASSERT_EQ(state.Rules.RuleCount, 1);
    const RuleRecord& rule = Rule(1);
    EXPECT_EQ(rule[RuleName], QStringLiteral("***DEFAULT RULE***"));
    EXPECT_EQ(rule[RuleCriteria], QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"));
    EXPECT_TRUE(rule[RuleTemplate].startsWith(QString::fromLatin1(c.templateStart)))
        << rule[RuleTemplate].toStdString();
    EXPECT_EQ(rule[RuleSecurity],
              QStringLiteral("%AUTHOR.PRIMARY_GROUP% = 127; %TYPIST.PRIMARY_GROUP% = 127; "
                             "GROUP:DOCS_SUPERVISORS = 255; GROUP:DOCS_USERS = 45"));
    EXPECT_EQ(rule[RuleForm], QStringLiteral("***DEFAULT FORM***"));
    EXPECT_EQ(rule[RuleUseMasterLibrary], QStringLiteral("0"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, RuleLoaderTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           // Names the instances SqlServer and Oracle, so a failure shows which
                           // engine ran.
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

}  // namespace
