/*
 * Checks how folder templates become levels of folder names. ExpandDocument runs on document 1
 * under a single rule whose template each case sets, and the rule's levels, libraries and end are
 * compared with the case. Document 1 is 'Budget 2021' with CUSTOM1 '100%' and keyword codes 40 and
 * 42 in CUSTOM2; documents 2 and 3 supply the names for the cross-document and custom-link cases.
 * Further tests cover values that show nothing, keyword codes, the statements sent per token,
 * search-library marks, workspace users, and TidyTemplate, SplitTemplate and CleanTemplateToken on
 * bare text.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "PipelineFixture.h"
#include "common/VisibleText.h"
#include "engine/pipeline/DryRun.h"
#include "engine/pipeline/LevelBuiltins.h"
#include "engine/pipeline/TemplatePreparation.h"

namespace amb::test {
namespace {

// One expected level: the library its folders go to and their names in order; a multi-value column
// gives several names.
struct Level {
  QString Library;
  QStringList Names;
};

// End is the StageEnd the expansion must report: LeaveRule where an empty value stops the rule,
// Next otherwise. EmptyFolders is copied into the rule.
struct TemplateCase {
  const char* Title;
  QString Template;
  std::vector<Level> Expected;
  QString EmptyFolders = QStringLiteral("0");
  StageEnd End = StageEnd::Next;
};

// In 'A %/% B %\\% C' only %\\% splits, and the dropped %/% leaves both of its blanks, giving 'A
// B'. %LEFT5% cuts 'Acme Holdings' to 'Acme ', trimmed to 'Acme', and %RIGHT9% gives ' Holdings',
// trimmed to 'Holdings'.
std::vector<TemplateCase> TemplateCases() {
  const QString main = kMain;
  const QString other = kOther;
  // CUSTOM1 '100%' becomes '100 pct. ', trimmed to '100 pct.', while a literal '100%' in the
  // template starts no token and stays. The custom link with a variable finds document 3, because
  // its name is document 1's name inside 'Copy of ...'.
  return {
      {"a constant level with a library prefix sets the library of the levels after it",
       "{OTHERLIB} Correspondence %\\% %DOCUMENTTYPE.TYPE_ID%",
       {{other, {"Correspondence"}}, {other, {"LETTER"}}}},
      {"a library token prefix after a level with tokens",
       "%AUTHOR.USER_ID% %\\% {%DL%} Archive",
       {{main, {"JSMITH"}}, {main, {"Archive"}}}},
      {"a prefix naming no library in exactly its case is dropped", "{otherlib} X", {{main, {"X"}}}},
      {"built-in tokens, the first of each kind only",
       "%YEAR% %\\% %MONTH%-%DAY% %\\% %LIBRARY%",
       {{main, {"2024"}}, {main, {"05-15"}}, {main, {"MAINLIB"}}}},
      {"a three-hop token with a length modifier",
       "%MATTER.CLIENT_ID.CLIENT_NAME% %LEFT4% Files",
       {{main, {"Acme Files"}}}},
      {"a length modifier's cut is trimmed",
       "%MATTER.CLIENT_ID.CLIENT_NAME% %LEFT5% Files %\\% By %MATTER.CLIENT_ID.CLIENT_NAME% %RIGHT9%",
       {{main, {"Acme Files"}}, {main, {"By Holdings"}}}},
      {"a token without its closing sign is closed at the blank",
       "%MATTER.MATTER_ID - %MATTER.MATTER_NAME%",
       {{main, {"0001 - General"}}}},
      {"%\\% wins over an earlier %/%", "A %/% B %\\% C", {{main, {"A  B"}}, {main, {"C"}}}},
      {"%/% splits where no %\\% follows", "A %\\% B %/% C", {{main, {"A"}}, {main, {"B"}}, {main, {"C"}}}},
      {"empty levels and a trailing separator disappear",
       "A %\\%  %\\% B %\\%",
       {{main, {"A"}}, {main, {"B"}}}},
      {"an empty value stops the rule",
       "Fixed %\\% %ABSTRACT%",
       {{main, {"Fixed"}}},
       "0",
       StageEnd::LeaveRule},
      {"an empty value becomes Catchall when empty folders are allowed",
       "Fixed %\\% %ABSTRACT%",
       {{main, {"Fixed"}}, {main, {"Catchall"}}},
       "1"},
      {"an empty value inside text leaves the text", "X %ABSTRACT% Y", {{main, {"X  Y"}}}},
      {"a multi-value keyword column gives one folder per value",
       "%CUSTOM2%",
       {{main, {"MEMO", "CONTRACT"}}}},
      {"a percent sign in a value is written pct.", "%CUSTOM1%", {{main, {"100 pct."}}}},
      {"a percent sign that starts no token stays", "100%", {{main, {"100%"}}}},
      {"another document's column", "%#2.DOCNAME% Copy", {{main, {"Other document Copy"}}}},
      {"a one-part custom link", "X %<PROFILE.DOCNAME>% Y", {{main, {"X Budget 2021 Y"}}}},
      {"a variable inside a longer literal of a custom link",
       "%<SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE DOCNAME = 'Copy of %PROFILE.DOCNAME%'>%",
       {{main, {"3"}}}},
      {"a three-part custom link with a variable",
       "%<M.MATTER_NAME | DOCSADM.MATTER M | M.SYSTEM_ID = %PROFILE.MATTER%>%",
       {{main, {"General"}}}},
  };
}

class TemplateExpansionTest : public PipelineFixture, public ::testing::WithParamInterface<Engine> {};

TEST_P(TemplateExpansionTest, ExpandsTheTemplatesOfTheCaseTable) {
  StartPipeline(GetParam());
  // Documents 2 and 3 exist only for the %#2.DOCNAME% and custom-link cases.
  Document(1, QStringLiteral("Budget 2021"), QStringLiteral("100%"));
  Document(2, QStringLiteral("Other document"));
  Document(3, QStringLiteral("Copy of Budget 2021"));
  // Codes 40 and 42 give the MEMO and CONTRACT folders of the keyword case.
  Keywords(1, {40, 42});
  for (const TemplateCase& c : TemplateCases()) {
    SCOPED_TRACE(c.Title);
    // The criteria matches any name, so each case has exactly one rule to expand.
    RuleSpec rule{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% LIKE '*'"), c.Template};
    rule.EmptyFolders = c.EmptyFolders;
    Rules({rule});
    const DocumentExpansion expansion = ExpandDocument(state, 1, kMain);
    ASSERT_EQ(expansion.Rules.size(), 1u);
    // A stopped rule still reports the levels before the empty one, so End and the levels are both
    // checked.
    EXPECT_EQ(expansion.Rules[0].End, c.End);
    // Library and names are compared as pairs, so a wrong library shows up even when the names are
    // right.
    std::vector<std::pair<QString, QStringList>> levels, expected;
    for (const ExpandedLevel& level : expansion.Rules[0].Levels)
      levels.push_back({level.Library, level.FolderNames});
    for (const Level& level : c.Expected) expected.push_back({level.Library, level.Names});
    EXPECT_EQ(levels, expected);
  }
}

// A value that shows nothing, which Trim leaves (white space, control and format characters alone),
// is no value: a level of it alone is empty, as for an empty value, and inside text it leaves the
// text. A keyword code that shows nothing names no folder either.
TEST_P(TemplateExpansionTest, AValueThatShowsNothingIsNoValue) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget"));
  const QStringList fixedAndCatchall = {QStringLiteral("Fixed"), QStringLiteral("Catchall")};
  // Tabs and blanks, control characters, DEL, a zero-width space, a direction mark and a soft
  // hyphen, alone and mixed.
  for (const QString& value :
       {QStringLiteral("\t \t"), QStringLiteral("\x01"), QStringLiteral(" \x01 "), QStringLiteral("\x1F"),
        QStringLiteral("\x7F"), QStringLiteral("\x01\x1F\x7F"), QStringLiteral("\t\x01\r\n"),
        QStringLiteral("\u200B"), QStringLiteral("\u200E\u00AD")}) {
    SCOPED_TRACE(VisibleText(value).toStdString());
    // None of these values holds an apostrophe, so each can be pasted into the statement without
    // doubling.
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET ABSTRACT = '%1' WHERE DOCNUMBER = 1").arg(value));
    // Each value runs under three settings: alone in a level with empty folders off, which stops
    // the rule after Fixed; alone with empty folders on, which names Catchall; and inside text,
    // which leaves 'X  Y' with both blanks.
    for (const auto& [folderTemplate, emptyFolders, end, names] :
         {std::tuple{"Fixed %\\% %ABSTRACT%", "0", StageEnd::LeaveRule, QStringList{QStringLiteral("Fixed")}},
          std::tuple{"Fixed %\\% %ABSTRACT%", "1", StageEnd::Next, fixedAndCatchall},
          std::tuple{"X %ABSTRACT% Y", "0", StageEnd::Next, QStringList{QStringLiteral("X  Y")}}}) {
      SCOPED_TRACE(std::string(folderTemplate) + " with empty folders " + emptyFolders);
      RuleSpec rule{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% LIKE '*'"),
                    QLatin1String(folderTemplate)};
      rule.EmptyFolders = QLatin1String(emptyFolders);
      Rules({rule});
      const DocumentExpansion expansion = ExpandDocument(state, 1, kMain);
      ASSERT_EQ(expansion.Rules.size(), 1u);
      EXPECT_EQ(expansion.Rules[0].End, end);
      QStringList levels;
      for (const ExpandedLevel& level : expansion.Rules[0].Levels) levels << level.FolderNames;
      EXPECT_EQ(levels, names);
    }
  }
}

TEST_P(TemplateExpansionTest, AKeywordCodeThatShowsNothingNamesNoFolder) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget"));
  Keywords(1, {40, 42});
  // Code 42's TYPE_ID becomes two control characters, so of codes 40 and 42 only MEMO is left to
  // name a folder.
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.DOCUMENTTYPES SET TYPE_ID = '\x01\x7F' WHERE SYSTEM_ID = 42"));
  Rules({{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% LIKE '*'"), QStringLiteral("%CUSTOM2%")}});
  const DocumentExpansion expansion = ExpandDocument(state, 1, kMain);
  ASSERT_EQ(expansion.Rules.size(), 1u);
  ASSERT_EQ(expansion.Rules[0].Levels.size(), 1u);
  EXPECT_EQ(expansion.Rules[0].Levels[0].FolderNames, QStringList{QStringLiteral("MEMO")});
}

// Keyword codes are values like any other: a "%" in one is written " pct. ", so no code brings a
// token (its own column's, say) back into the level's text.
TEST_P(TemplateExpansionTest, KeywordCodesBringNoPercentSignIntoTheLevel) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget"));
  // Code 90's TYPE_ID holds a '%', and code 91's TYPE_ID is the CUSTOM2 token itself.
  Exec(kMain,
       QStringLiteral("INSERT INTO DOCSADM.DOCUMENTTYPES (SYSTEM_ID, TYPE_ID, DESCRIPTION) VALUES (90, "
                      "'100%', 'Full'), (91, '%CUSTOM2%', 'Looping')"));
  Rules({{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% LIKE '*'"), QStringLiteral("%CUSTOM2%")}});
  const struct {
    std::vector<int> Codes;
    QStringList Names;
  } cases[] = {{{40, 90}, {"MEMO", "100 pct."}}, {{91}, {"pct. CUSTOM2 pct."}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Names.join(u'|').toStdString());
    // Keywords only adds rows, so the previous case's links are removed first.
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.KEYWORDIX"));
    Keywords(1, c.Codes);
    const DocumentExpansion expansion = ExpandDocument(state, 1, kMain);
    ASSERT_EQ(expansion.Rules.size(), 1u);
    ASSERT_EQ(expansion.Rules[0].Levels.size(), 1u);
    // '%CUSTOM2%' as a code becomes ' pct. CUSTOM2 pct. ', trimmed to 'pct. CUSTOM2 pct.', and
    // that text is not expanded again.
    EXPECT_EQ(expansion.Rules[0].Levels[0].FolderNames, c.Names);
  }
}

TEST_P(TemplateExpansionTest, ASecondTokenOfTheSameChainIsAnsweredFromTheDocumentsValues) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget"));
  Rules({{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% LIKE '*'"),
          QStringLiteral("%AUTHOR.USER_ID% %\\% %AUTHOR.USER_ID% Letters")}});
  // The mark covers both expansions below, so the second count includes the first.
  const size_t mark = StatementMark();
  const DocumentExpansion expansion = ExpandDocument(state, 1, kMain);
  ASSERT_EQ(expansion.Rules.size(), 1u);
  ASSERT_EQ(expansion.Rules[0].Levels.size(), 2u);
  // The second level repeats the first level's chain and is answered from the value already read,
  // so a single PEOPLE query serves both levels.
  EXPECT_EQ(expansion.Rules[0].Levels[1].FolderNames, QStringList{"JSMITH Letters"});
  EXPECT_EQ(
      Count(StatementsSince(mark), QStringLiteral("SELECT USER_ID FROM DOCSADM.PEOPLE WHERE SYSTEM_ID = 21")),
      1);
  // A new document starts with no template values of its own.
  ExpandDocument(state, 1, kMain);
  // The count rises from 1 to 2, so the repeated expansion read the person once more.
  EXPECT_EQ(
      Count(StatementsSince(mark), QStringLiteral("SELECT USER_ID FROM DOCSADM.PEOPLE WHERE SYSTEM_ID = 21")),
      2);
}

// The document's own columns that the tokens of all levels start from are read in one statement
// once the data dictionary is known to list them as the profile's foreign keys (a run learns them
// at its start; here the first expansion does).
TEST_P(TemplateExpansionTest, TheDocumentsColumnsOfAllTokensAreReadInOneStatement) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget"));
  Rules({{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% LIKE '*'"),
          QStringLiteral("%AUTHOR.USER_ID% %\\% %MATTER.MATTER_ID% %DOCUMENTTYPE.TYPE_ID%")}});
  ExpandDocument(state, 1, kMain);
  // Only the second expansion's statements are counted.
  const size_t mark = StatementMark();
  const DocumentExpansion expansion = ExpandDocument(state, 1, kMain);
  ASSERT_EQ(expansion.Rules.size(), 1u);
  ASSERT_EQ(expansion.Rules[0].Levels.size(), 2u);
  EXPECT_EQ(expansion.Rules[0].Levels[0].FolderNames, QStringList{"JSMITH"});
  EXPECT_EQ(expansion.Rules[0].Levels[1].FolderNames, QStringList{"0001 LETTER"});
  const QStringList sent = StatementsSince(mark);
  // The columns follow the order of their first tokens across the levels: AUTHOR from level one,
  // then MATTER and DOCUMENTTYPE from level two.
  EXPECT_EQ(Count(sent, QStringLiteral(
                            "SELECT AUTHOR,MATTER,DOCUMENTTYPE FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1")),
            1);
  // No column is also read by a statement of its own.
  for (const char* column : {"AUTHOR", "MATTER", "DOCUMENTTYPE"})
    EXPECT_EQ(Count(sent, QStringLiteral("SELECT %1 FROM DOCSADM.PROFILE").arg(QLatin1String(column))), 0);
}

TEST_P(TemplateExpansionTest, TheRulesFolderLibraryAloneIsMarkedForSearch) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget"));
  RuleSpec rule{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% LIKE '*'"), QStringLiteral("Fixed")};
  Rules({rule});
  // '[AUTHOR]' takes the folder library from the author, whose PRIMARY_LIB is changed below; the
  // level is then expected in kOther.
  state.Rules.RulesArray[1][RuleMasterfolderLibrary] = QStringLiteral("[AUTHOR]");
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PEOPLE SET PRIMARY_LIB = 2 WHERE SYSTEM_ID = 21"));
  // Every library is marked for search first, so the loop below shows the expansion clearing all
  // marks except those of kMain and kOther. Item is indexed from 1 to Count.
  for (int i = 1; i <= state.Session.LibsObject->Count(); ++i)
    state.Session.LibsObject->Item(i)->SetIsSearchLibrary(true);
  const DocumentExpansion expansion = ExpandDocument(state, 1, kMain);
  ASSERT_EQ(expansion.Rules.size(), 1u);
  ASSERT_EQ(expansion.Rules[0].Levels.size(), 1u);
  EXPECT_EQ(expansion.Rules[0].Levels[0].Library, kOther);
  for (int i = 1; i <= state.Session.LibsObject->Count(); ++i) {
    const auto library = state.Session.LibsObject->Item(i);
    const bool expected = library->Name() == kMain || library->Name() == kOther;
    EXPECT_EQ(library->IsSearchLibrary(), expected) << library->Name().toStdString();
  }
}

TEST_P(TemplateExpansionTest, MembersOfTheWorkspaceGroupAreListedOnce) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget"));
  Rules({{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% LIKE '*'"),
          QStringLiteral("%MATTER.MATTER_ID% %\\% %DOCUMENTTYPE.TYPE_ID%")}});
  // Set directly in rule 1's record, after Rules has built it.
  state.Rules.RulesArray[1][RuleWorkspaceGroup] = QStringLiteral("LITIGATION");
  const DocumentExpansion expansion = ExpandDocument(state, 1, kMain);
  ASSERT_EQ(expansion.Rules.size(), 1u);
  ASSERT_EQ(expansion.Rules[0].Levels.size(), 2u);
  // Only the second level is checked, and each member of the group must appear exactly once, in
  // this order.
  EXPECT_EQ(expansion.Rules[0].Levels[1].WorkspaceUsers, QStringList({"JSMITH", "ALEE"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, TemplateExpansionTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

// Works on text alone, with no library: TidyTemplate, then SplitTemplate. An empty level between
// separators vanishes, a template that starts with %\\% stays one item, and blanks alone give no
// level.
TEST(TemplateText, SplitsTidiedTemplatesIntoLevels) {
  struct Case {
    QString Template;
    QStringList Items;
  } cases[] = {
      {"[%MATTER.CLIENT_ID.CLIENT_ID%] %\\% %DOCUMENTTYPE.TYPE_ID%",
       {"[%MATTER.CLIENT_ID.CLIENT_ID%]", "%DOCUMENTTYPE.TYPE_ID%"}},
      {"A %\\% %/% %\\% B", {"A", "B"}},
      {"%\\% A", {"%\\% A"}},
      {"   ", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitTemplate(TidyTemplate(c.Template)), c.Items) << c.Template.toStdString();
}

// As the cases show, '%' signs are dropped, and so is the dot of an upper-case name but not of a
// lower-case one; empty text stays empty.
TEST(TemplateText, CleansFolderNames) {
  const std::pair<QString, QString> cases[] = {
      {"%MATTER%", "MATTER"}, {"APPS.WORD", "APPSWORD"}, {"apps.word", "apps.word"}, {"50%", "50"}, {"", ""}};
  for (const auto& [text, name] : cases) EXPECT_EQ(CleanTemplateToken(text), name) << text.toStdString();
}

}  // namespace
}  // namespace amb::test
