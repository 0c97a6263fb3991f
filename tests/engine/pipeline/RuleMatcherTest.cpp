/*
 * Checks GetRules on both engines. GetRules tries the rules written into the shared state against
 * one document, returns how many matched, and leaves their numbers in state.Pipeline.MatchedRules.
 * A case table covers the order rules are tried in, the default rule, text comparisons, how AND
 * and OR group, skipped rules and moving rules. The other tests look at the statements sent, what
 * is kept between documents and between batches, how failed qualifiers and risky values show in
 * the log, and how GetSQLValues applies length modifiers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PipelineFixture.h"
#include "engine/pipeline/RuleMatcher.h"
#include "engine/pipeline/ValueSubstitution.h"

namespace amb::test {
namespace {

// Expected lists matched rule numbers in the order GetRules records them, highest first.
// ContinueOnMove is copied into the rule state before the case runs.
struct MatcherCase {
  const char* Title;
  std::vector<RuleSpec> Rules;
  std::vector<int> Expected;
  int ContinueOnMove = 0;
};

// The name that makes a rule the default rule; the cases show it matching only while no rule tried
// before it has matched.
const QString kDefault = QStringLiteral("***DEFAULT RULE***");

// Rule n is the n-th entry of a case, and every case runs against document 1, 'Budget 2021' with
// CUSTOM1 '10' and author JSMITH. In the first case, Budgets (3) and Letters (2) match, so the
// default rule 1 is passed over.
std::vector<MatcherCase> MatcherCases() {
  // In the comparison case, Ten fails because '10' sorts before '5' as text, Prefix matches on its
  // first character B against C, and Above fails because BUDGET 2 sorts before BUDGET 3. In the
  // three-hop case, NotLike fails on the trailing 2021 and Differs on the author JSMITH. The clock
  // is fixed at 15 May 2024, so 365 days back lies in 2023.
  return {
      {"rules are tried from the highest number down; the default rule is passed over once one matched",
       {{kDefault, "%DOCNAME% LIKE '*'"},
        {"Letters", "%DOCUMENTTYPE.TYPE_ID% IN ('LETTER','MEMO') AND %AUTHOR.USER_ID% = 'jsmith'"},
        {"Budgets", "%DOCNAME% LIKE 'BUDGET*' OR %ABSTRACT% LIKE '*FINAL*'"}},
       {3, 2}},
      {"the default rule matches when nothing else did",
       {{kDefault, "%DOCNAME% LIKE '*'"}, {"Jones", "%AUTHOR.USER_ID% = 'MJONES'"}},
       {1}},
      {"a default rule placed higher only counts while nothing above it matched",
       {{"Anything", "%DOCNAME% LIKE '*'"}, {kDefault, "%DOCNAME% LIKE '*'"}},
       {2, 1}},
      {"comparisons are of text: 10 is not >= 5, and < compares only the literal's length",
       {{"Ten", "%CUSTOM1% >= '5'"}, {"Prefix", "%DOCNAME% < 'C'"}, {"Above", "%DOCNAME% > 'BUDGET 3'"}},
       {2}},
      {"A AND B OR C reads as A AND (B OR C)",
       {{"Chained", "%AUTHOR.USER_ID% = 'X' AND %DOCNAME% = 'NO' OR %CUSTOM1% = '10'"}},
       {}},
      {"A OR B AND C reads as A OR (B AND C)",
       {{"Chained", "%CUSTOM1% = '10' OR %DOCNAME% = 'NO' AND %AUTHOR.USER_ID% = 'X'"}},
       {1}},
      {"negative operators and a three-hop path",
       {{"NotIn", "%DOCUMENTTYPE.TYPE_ID% NOT IN (MEMO, CONTRACT)"},
        {"NotLike", "%DOCNAME% NOT LIKE '*2021'"},
        {"Differs", "%AUTHOR.USER_ID% != 'JSMITH'"},
        {"Client",
         "%MATTER.CLIENT_ID.CLIENT_NAME% = 'ACME HOLDINGS' AND %MATTER.CLIENT_ID.CLIENT_ID% <> '1002'"}},
       {4, 1}},
      {"autobuilder, unticked and other-library rules are passed over and do not stop the default rule",
       {{kDefault, "%DOCNAME% LIKE '*'"},
        {"Builder", "%DOCNAME% LIKE '*'", "Fixed", "Autobuilder Only"},
        {"Unticked", "%DOCNAME% LIKE '*'", "Fixed", "***All Modules***", "0", QString(), false},
        {"Elsewhere", "%DOCNAME% LIKE '*'", "Fixed", "***All Modules***", "0", QStringLiteral("OTHERLIB")}},
       {1}},
      {"a moving rule ends the search",
       {{kDefault, "%DOCNAME% LIKE '*'"},
        {"Also", "%CUSTOM1% = '10'"},
        {"Mover", "%CUSTOM1% = '10'", "Fixed", "***All Modules***", "1"}},
       {3}},
      {"with CONTINUEONMOVE the search goes on after a moving rule",
       {{kDefault, "%DOCNAME% LIKE '*'"},
        {"Also", "%CUSTOM1% = '10'"},
        {"Mover", "%CUSTOM1% = '10'", "Fixed", "***All Modules***", "1"}},
       {3, 2},
       1},
      {"an empty criteria and a failed lookup do not match; a failed section leaves the others to decide",
       {{"Empty", ""},
        {"Broken", "%NO_SUCH_COLUMN% = 'X'"},
        {"Rescued", "%NO_SUCH_COLUMN% = 'X' OR %CUSTOM1% = '10'"}},
       {3}},
      {"an empty value equals no item of a list and only the empty literal",
       {{"EmptyIn", "%ABSTRACT% IN ('A','B')"}, {"EmptyEquals", "%ABSTRACT% = ''"}},
       {2}},
      {"dates relative to today and modifiers",
       {{"Year", "%TODAY-365% %LEFT4% = '2023'"}, {"Tail", "%DOCNAME% %RIGHT4% = '2021'"}},
       {2, 1}},
  };
}

class RuleMatcherTest : public PipelineFixture, public ::testing::WithParamInterface<Engine> {};

TEST_P(RuleMatcherTest, MatchesTheRulesOfTheCaseTable) {
  StartPipeline(GetParam());
  // One document serves every case; only the rules and ContinueOnMove change between cases.
  Document(1, QStringLiteral("Budget 2021"), QStringLiteral("10"));
  for (const MatcherCase& c : MatcherCases()) {
    SCOPED_TRACE(c.Title);
    Rules(c.Rules);
    // Set for every case, or the 1 of the CONTINUEONMOVE case would carry into the cases after it.
    state.Rules.ContinueOnMove = c.ContinueOnMove;
    // The count returned must equal the length of the list recorded.
    EXPECT_EQ(GetRules(state, 1, kMain), static_cast<int>(c.Expected.size()));
    EXPECT_EQ(state.Pipeline.MatchedRules, c.Expected);
  }
}

TEST_P(RuleMatcherTest, TwoDocumentsOfOneAuthorLookThePersonUpOnce) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("First"));
  Document(2, QStringLiteral("Second"));
  Rules({{"Smith", "%AUTHOR.USER_ID% = 'JSMITH'"}, {"Smith again", "%AUTHOR.USER_ID% = 'JSMITH'"}});
  // Statements counted from here cover both documents.
  const size_t mark = StatementMark();
  EXPECT_EQ(GetRules(state, 1, kMain), 2);
  // Taken between the two documents, so the dictionary check below sees only the second document's
  // statements.
  const size_t second = StatementMark();
  EXPECT_EQ(GetRules(state, 2, kMain), 2);
  const QStringList sent = StatementsSince(mark);
  // One PEOPLE query for both documents: the second document's AUTHOR is read again, gives 21 once
  // more, and is answered without asking PEOPLE again.
  EXPECT_EQ(Count(sent, QStringLiteral("SELECT USER_ID FROM DOCSADM.PEOPLE WHERE SYSTEM_ID = 21")), 1);
  EXPECT_EQ(Count(sent, QStringLiteral("SELECT AUTHOR FROM DOCSADM.PROFILE WHERE DOCNUMBER = 2")), 1);
  // The columns' foreign tables are learned once for the program.
  EXPECT_EQ(Count(StatementsSince(second), QStringLiteral("FROM DOCSADM.DOCSCOLUMN")), 0);
  // Kind "R" rows hold the first link's value: the author's key, not the user id.
  ASSERT_FALSE(state.Pipeline.RetroactiveQualifiers.empty());
  EXPECT_EQ(state.Pipeline.RetroactiveQualifiers[0].Kind, QLatin1String("R"));
  EXPECT_EQ(state.Pipeline.RetroactiveQualifiers[0].Column, QLatin1String("AUTHOR"));
  // 21 is the AUTHOR that Document writes by default, where USER_ID would give JSMITH.
  EXPECT_EQ(state.Pipeline.RetroactiveQualifiers[0].Value, QLatin1String("21"));
}

// A batch of the whole queue runs through as many documents as are queued: the values the criteria
// read for each (its author, its name) are not all kept to the batch's end.
TEST_P(RuleMatcherTest, TheCriteriaValuesKeptDoNotGrowWithTheBatch) {
  StartPipeline(GetParam());
  constexpr int kDocuments = 600;
  // Writes documents 1 to 600 in one recursive statement, each named 'D' plus its number and all
  // by author 21.
  Exec(kMain, QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) "
                             "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, AUTHOR, "
                             "DOCUMENTTYPE, MATTER, APPLICATION, STATUS, ITEM_TYPE) SELECT 100000 + v, v, "
                             "'D' || v, 21, 41, 60, 1, 0, 'D' FROM n")
                  .arg(kDocuments));
  Rules({{"Smith", "%AUTHOR.USER_ID% = 'JSMITH' AND %DOCNAME% LIKE 'D*'"}});
  int most = 0;
  for (int n = 1; n <= kDocuments; ++n) {
    ASSERT_EQ(GetRules(state, n, kMain), 1);
    // Tracks the peak size during the batch, not only the size at the end, so a cache trimmed only
    // after the last document still fails.
    most = std::max(most, state.Caches.QualifierCache.Count());
  }
  EXPECT_LE(most, 1024);
}

TEST_P(RuleMatcherTest, CheckMarksAreReadOncePerBatch) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("First"));
  Rules({{"Any", "%DOCNAME% LIKE '*'"}});
  EXPECT_EQ(GetRules(state, 1, kMain), 1);
  // Unticks the rule in the settings while the batch is still running.
  settings.SaveSetting(kProductName, kMain, QStringLiteral("Any"), QStringLiteral("0"));
  EXPECT_EQ(GetRules(state, 1, kMain), 1);  // the batch keeps the mark it read
  state.Caches.RuleCheckMarks.clear();      // as the next batch starts
  // With the marks cleared, the setting is read again and the unticked rule is passed over.
  EXPECT_EQ(GetRules(state, 1, kMain), 0);
}

TEST_P(RuleMatcherTest, ARepeatedQualifierKeepsItsOwnFailedValue) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget"), QStringLiteral("10"));
  // The second qualifier fails and is repeated: the repeat must not take the first one's value.
  Rules({{"Repeat", "%CUSTOM1% = '10' AND %NO_SUCH_COLUMN% = '10' OR %NO_SUCH_COLUMN% = '10'"}});
  // The rule matches: CUSTOM1 = '10' holds, and the sections that failed leave the decision to it.
  EXPECT_EQ(GetRules(state, 1, kMain), 1);
  // The log shows the criteria with values in place: the quoted 10 appears bare, and each failed
  // qualifier appears separately as *ERROR*.
  EXPECT_TRUE(Logged(QStringLiteral("Rule #1: 10 = 10 AND *ERROR* = 10 OR *ERROR* = 10")));
}

TEST_P(RuleMatcherTest, AValueThatRewritesTheCriteriaIsReported) {
  StartPipeline(GetParam());
  // The name holds the word AND, which splits the criteria once the value is put in place.
  Document(1, QStringLiteral("SALES AND MARKETING"));
  Rules({{"Sales", "%DOCNAME% = 'SALES AND MARKETING'"}});
  // The match result is not checked; only the warning is looked for.
  GetRules(state, 1, kMain);
  bool warned = false;
  for (const QString& line : LogLines())
    warned =
        warned || (line.startsWith(QLatin1String("Warning: The value 'SALES AND MARKETING' of DOCNAME")) &&
                   line.contains(QLatin1String("holds 'AND'")));
  EXPECT_TRUE(warned);
}

TEST_P(RuleMatcherTest, ALengthModifierCutsTheValueAndLeavesTheTextAfterIt) {
  StartPipeline(GetParam());
  Document(1, QStringLiteral("Budget 2021"));
  // Each Criteria maps to its Resolved text. The token and its modifier become the cut value, and
  // whatever follows the modifier is kept as written, so '%RIGHT4%=' leaves '2021=' with no blank.
  // %LEFT0% cuts nothing, and %LEFT7% gives 'Budget ', which is trimmed to 'Budget'.
  const struct {
    const char* Criteria;
    const char* Resolved;
  } cases[] = {
      {"%DOCNAME%  %LEFT6% = 'Budget'", "Budget = 'Budget'"},
      {"%DOCNAME% %RIGHT4%= '2021'", "2021= '2021'"},
      {"%DOCNAME% %LEFT0% = 'x'", "Budget 2021 = 'x'"},
      // The kept characters are trimmed: a cut that ends or starts at the blank leaves no blank.
      {"%DOCNAME% %LEFT7% = 'Budget'", "Budget = 'Budget'"},
      {"%DOCNAME% %RIGHT5%= '2021'", "2021= '2021'"},
      // Without its closing '%' the modifier's count stays in the text as it was written.
      {"%DOCNAME% %LEFT 6", "Budget 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Criteria);
    EXPECT_EQ(GetSQLValues(state, QString::fromLatin1(c.Criteria), 1, 1), QLatin1String(c.Resolved));
  }
  // A character beyond the first plane counts as one and is kept whole or not at all.
  Document(2, QStringLiteral("Q\U0001F600\U0001F600Z"));
  // Document 2 holds Q, two characters beyond the first plane, and Z: LEFT2 keeps Q and the first
  // of them whole, and RIGHT2 keeps the second and Z.
  EXPECT_EQ(GetSQLValues(state, QStringLiteral("%DOCNAME% %LEFT2% = 'x'"), 2, 1),
            QStringLiteral("Q\U0001F600 = 'x'"));
  EXPECT_EQ(GetSQLValues(state, QStringLiteral("%DOCNAME% %RIGHT2% = 'x'"), 2, 1),
            QStringLiteral("\U0001F600Z = 'x'"));
}

// Names the instances Oracle and SqlServer, so each test runs on both engines and a failure shows
// which one.
INSTANTIATE_TEST_SUITE_P(Engines, RuleMatcherTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
