// A rule's security template applied to documents and folders, on both engines.
#include <gtest/gtest.h>

#include "SecurityFixture.h"
#include "platform/dm/DmClient.h"
#include "security/AddSecurity.h"

using namespace amb;
using namespace amb::test;

namespace {

// Most tests use this document; the looping tests step up from it to get fresh documents.
constexpr int kDoc = 1001;
// RulesArray is sized 2, so index 1 is valid, while the 7 in RefusalsChangeNothing is out of
// range.
constexpr int kRule = 1;

// Each test runs once per engine, chosen through GetParam. SecurityFixture supplies the libraries,
// people and row-reading helpers.
class AddSecurityTest : public SecurityFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    Start(GetParam());
    state.Rules.RulesArray.resize(2);
    state.Rules.RuleCount = 1;
    // Documents take security only while this rule field is "1";
    // DocumentsNeedTheRuleToAppendTrusteesFoldersDoNot sets it to "0".
    state.Rules.RulesArray[kRule][RuleAppendTrustees] = QStringLiteral("1");
    // As during a run: going back to the library does not reload its rules.
    state.Rules.KeepLoadedRules = true;
  }
  // docType "P" is passed for documents and "F" for folders in these tests.
  bool Apply(const QString& templateText, const QString& docType = QStringLiteral("P"), int doc = kDoc) {
    return AddSecurity(state, doc, templateText, kRule, docType, kLib1);
  }
};

// Author JSMITH (LITIGATION), typist MJONES (CORPORATE). The document either has security off with
// a leftover row for ALEE, or on with ALEE 45 and the everyone row at 45.
struct TemplateOutcome {
  const char* Name;
  const char* Template;
  // Sorted rows, with "U:" for a user, "G:" for a group and "*" for the everyone row, trustee 0. A
  // template right of 0 shows up as 16711680.
  QStringList WhenOff;
  QStringList WhenOn;
  int SecurityWhenOff = 1;  // DEFAULT_RIGHTS afterwards; with security on it stays 1
};

// Unless the template names them, the author and typist each get a 191 row. In the case where
// every right is out of range, nothing is written at all, so even they get no row.
TEST_P(AddSecurityTest, TemplateGivesRowsAndSwitchesSecurityOn) {
  const std::vector<TemplateOutcome> cases = {
      {"default rule",
       "%AUTHOR.PRIMARY_GROUP% = 127; %TYPIST.PRIMARY_GROUP% = 127; GROUP:DOCS_SUPERVISORS = 255; "
       "GROUP:DOCS_USERS = 45",
       {"G:CORPORATE=127", "G:DOCS_SUPERVISORS=255", "G:DOCS_USERS=45", "G:LITIGATION=127", "U:JSMITH=191",
        "U:MJONES=191"},
       {"*=45", "G:CORPORATE=127", "G:DOCS_SUPERVISORS=255", "G:DOCS_USERS=45", "G:LITIGATION=127",
        "U:ALEE=45", "U:JSMITH=191", "U:MJONES=191"}},
      {"deny",
       "USER:FENN = 0",
       {"U:FENN=16711680", "U:JSMITH=191", "U:MJONES=191"},
       {"*=45", "U:ALEE=45", "U:FENN=16711680", "U:JSMITH=191", "U:MJONES=191"}},
      {"only rights out of range: nothing to apply",
       "USER:ALEE = 300; USER:FENN = -1",
       {"U:ALEE=255"},
       {"*=45", "U:ALEE=45"},
       0},
      {"comma then semicolon",
       "GROUP:CORPORATE = 45,; USER:ALEE = 31; USER:FENN = 0",
       {"G:CORPORATE=45", "U:ALEE=31", "U:JSMITH=191", "U:MJONES=191"},
       {"*=45", "G:CORPORATE=45", "U:ALEE=31", "U:JSMITH=191", "U:MJONES=191"}},
      {"person and group of one id",
       "USER:FENN = 255; GROUP:FENN = 45",
       {"G:FENN=45", "U:FENN=255", "U:JSMITH=191", "U:MJONES=191"},
       {"*=45", "G:FENN=45", "U:ALEE=45", "U:FENN=255", "U:JSMITH=191", "U:MJONES=191"}},
      {"rights out of range left out",
       "USER:ALEE = 300; GROUP:CORPORATE = -1; USER:FENN = 45",
       {"U:FENN=45", "U:JSMITH=191", "U:MJONES=191"},
       {"*=45", "U:ALEE=45", "U:FENN=45", "U:JSMITH=191", "U:MJONES=191"}},
      {"template names the author and the typist",
       "USER:JSMITH = 31; %TYPIST% = 15",
       {"U:JSMITH=31", "U:MJONES=15"},
       {"*=45", "U:ALEE=45", "U:JSMITH=31", "U:MJONES=15"}},
  };
  int doc = kDoc;
  for (const auto& c : cases) {
    for (const bool on : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (on ? " / security on" : " / security off"));
      // A fresh document for each case and mode keeps rows from one pass out of the next.
      ++doc;
      Document(kLib1, doc, kJsmith, kMjones, on ? 1 : 0);
      // With security off, ALEE's leftover 255 row is gone afterwards unless the template names
      // ALEE, or the case applies nothing.
      Trustee(kLib1, doc, kAlee, on ? 45 : 255);
      // With security on, this everyone row stays at 45 in every outcome.
      if (on) Trustee(kLib1, doc, 0, 45);
      EXPECT_TRUE(Apply(QString::fromUtf8(c.Template), QStringLiteral("P"), doc));
      EXPECT_EQ(TrusteeRows(kLib1, doc), on ? c.WhenOn : c.WhenOff);
      EXPECT_EQ(DefaultRights(kLib1, doc), on ? 1 : c.SecurityWhenOff);
    }
  }
}

// A trustee the rows just read show absent is added at once; one the item holds is changed. Either
// way no trustee ends up with two rows.
TEST_P(AddSecurityTest, OnlyATrusteeTheItemHoldsIsChangedInPlace) {
  Document(kLib1, kDoc, kJsmith, kMjones, 1);
  Trustee(kLib1, kDoc, kAlee, 45);
  // Marks the statement log, so that StatementsSince sees only this Apply's SQL.
  const size_t mark = StatementMark();
  ASSERT_TRUE(Apply(QStringLiteral("USER:ALEE = 31; USER:FENN = 45")));
  EXPECT_EQ(TrusteeRows(kLib1, kDoc),
            (QStringList{"U:ALEE=31", "U:FENN=45", "U:JSMITH=191", "U:MJONES=191"}));
  const QStringList sent = StatementsSince(mark);
  // ALEE is already held, so it gives the one UPDATE; FENN, JSMITH and MJONES are absent and give
  // the three INSERTs.
  EXPECT_EQ(sent.filter(QStringLiteral("UPDATE DOCSADM.SECURITY")).size(), 1)
      << sent.join(u'\n').toStdString();
  EXPECT_EQ(sent.filter(QStringLiteral("INSERT INTO DOCSADM.SECURITY")).size(), 3);
}

TEST_P(AddSecurityTest, UsersMeetTheTemplate) {
  Document(kLib1, kDoc, kJsmith, kMjones, 0);
  ASSERT_TRUE(Apply(QStringLiteral("%AUTHOR.PRIMARY_GROUP% = 127; GROUP:DOCS_USERS = 1; USER:FENN = 0")));
  const std::vector<std::pair<QString, int>> expected = {
      {QStringLiteral("JSMITH"), 255},  // 191 as author, 127 through LITIGATION
      {QStringLiteral("MJONES"), 191},  // typist
      {QStringLiteral("ALEE"), 127},    // in LITIGATION and DOCS_USERS
      {QStringLiteral("TBROWN"), 1},    // in DOCS_USERS only
      {QStringLiteral("FENN"), 0},      // denied, though in DOCS_USERS
  };
  for (const auto& [user, rights] : expected)
    EXPECT_EQ(RightsOf(kLib1, user, kDoc), rights) << user.toStdString();
}

// With the rule's append field at "0", a document gets no SQL and only a log line, while a folder
// still gets its rows.
TEST_P(AddSecurityTest, DocumentsNeedTheRuleToAppendTrusteesFoldersDoNot) {
  state.Rules.RulesArray[kRule][RuleAppendTrustees] = QStringLiteral("0");
  Document(kLib1, kDoc, kJsmith, kMjones, 0);
  Document(kLib1, kDoc + 1, kJsmith, kMjones, 0, QStringLiteral("F"));
  const size_t mark = StatementMark();
  EXPECT_TRUE(Apply(QStringLiteral("USER:FENN = 45")));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  EXPECT_TRUE(Logged(QStringLiteral("NOT adding security for document #1001")));
  EXPECT_TRUE(Apply(QStringLiteral("USER:FENN = 45"), QStringLiteral("F"), kDoc + 1));
  EXPECT_EQ(TrusteeRows(kLib1, kDoc + 1), (QStringList{"U:FENN=45", "U:JSMITH=191", "U:MJONES=191"}));
}

// A profile whose author and typist cannot both be joined is left as it is, and the failure reaches
// a log that keeps errors only.
TEST_P(AddSecurityTest, UnreadableProfileKeepsItsSecurity) {
  ui.checks[QStringLiteral("CheckLogMethod")] = 0;
  Document(kLib1, kDoc, kJsmith, 99, 1);  // typist 99 has no PEOPLE row
  Trustee(kLib1, kDoc, kJsmith, 255);
  // The typist lacks a PEOPLE row while the author has one, and that alone fails the call. In
  // AuthorWithoutPeopleRowIsReadThroughTheTypist, by contrast, a missing author is tolerated.
  EXPECT_FALSE(Apply(QStringLiteral("GROUP:DOCS_USERS = 45")));
  EXPECT_EQ(TrusteeRows(kLib1, kDoc), QStringList{"U:JSMITH=255"});
  EXPECT_EQ(DefaultRights(kLib1, kDoc), 1);
  // TBROWN is only in DOCS_USERS, so 0 shows the group grant was never written.
  EXPECT_EQ(RightsOf(kLib1, QStringLiteral("TBROWN"), kDoc), 0);
  EXPECT_TRUE(Logged(
      QStringLiteral("Error: Unable to access profile author and typist information for document "
                     "#1001 (most likely this is because one or more of these values are not yet set)")));
}

TEST_P(AddSecurityTest, AuthorWithoutPeopleRowIsReadThroughTheTypist) {
  Document(kLib1, kDoc, 99, kMjones, 0);
  EXPECT_TRUE(Apply(QStringLiteral("GROUP:DOCS_SUPERVISORS = 255")));
  // Only the typist gets the 191 row; the unknown author gets none.
  EXPECT_EQ(TrusteeRows(kLib1, kDoc), (QStringList{"G:DOCS_SUPERVISORS=255", "U:MJONES=191"}));
}

TEST_P(AddSecurityTest, RefusalsChangeNothing) {
  Document(kLib1, kDoc, kJsmith, kMjones, 0);
  struct Refusal {
    const char* Name;
    int Doc;
    const char* Template;
    int Rule;
    const char* Log;
  };
  // These fail for an empty template, document 0 and rule 7 beyond the two-entry array. Each one
  // returns false and logs its line.
  const std::vector<Refusal> cases = {
      {"empty template", kDoc, "", kRule, "Error: Cannot add security for document #1001"},
      {"no document", 0, "USER:FENN = 45", kRule, "Error: Cannot add security for document #0"},
      {"rule out of range", kDoc, "USER:FENN = 45", 7, "Error: Adding security to item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(
        AddSecurity(state, c.Doc, QString::fromUtf8(c.Template), c.Rule, QStringLiteral("P"), kLib1));
    EXPECT_TRUE(Logged(QString::fromUtf8(c.Log)));
  }
  // After all three refusals, the document still has no rows and DEFAULT_RIGHTS is still 0, as it
  // was created.
  EXPECT_TRUE(TrusteeRows(kLib1, kDoc).isEmpty());
  EXPECT_EQ(DefaultRights(kLib1, kDoc), 0);
}

TEST_P(AddSecurityTest, DocsUsersRightsFollowWhatWasWritten) {
  struct Case {
    const char* Name;
    const char* Template;
    bool HeldAlready;
    int Expected;
  };
  // DocsUsersRights stays -1 unless this call newly adds a DOCS_USERS row. When the group already
  // holds a row, the rights are changed in place and the value is still -1.
  const std::vector<Case> cases = {
      {"a deny grants nobody", "USER:FENN = 0", false, -1},
      {"DOCS_USERS newly granted", "GROUP:DOCS_USERS = 45", false, 45},
      {"DOCS_USERS already held", "GROUP:DOCS_USERS = 31", true, -1},
      {"nothing about everyone", "GROUP:CORPORATE = 45", false, -1},
  };
  int doc = kDoc;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Document(kLib1, ++doc, kJsmith, kMjones, 1);
    if (c.HeldAlready) Trustee(kLib1, doc, kDocsUsers, 45);
    EXPECT_TRUE(Apply(QString::fromUtf8(c.Template), QStringLiteral("P"), doc));
    EXPECT_EQ(state.Run.DocsUsersRights, c.Expected);
  }
}

TEST_P(AddSecurityTest, EnteredLibraryIsConnectedAgainAndStatusPutBack) {
  Document(kLib2, kDoc, kJsmith, kMjones, 0);
  ui.SetStatusText(QStringLiteral("Before"));
  // The status text and the session's library both come back to what they were before the call
  // into kLib2.
  EXPECT_TRUE(AddSecurity(state, kDoc, QStringLiteral("USER:FENN = 45"), kRule, QStringLiteral("P"), kLib2));
  EXPECT_EQ(state.Session.LibraryObject->Name(), kLib1);
  EXPECT_EQ(ui.StatusText(), QStringLiteral("Before"));
  EXPECT_EQ(TrusteeRows(kLib2, kDoc), (QStringList{"U:FENN=45", "U:JSMITH=191", "U:MJONES=191"}));
  // A second call in the other library changes FENN's row to 31 rather than adding another.
  EXPECT_TRUE(AddSecurity(state, kDoc, QStringLiteral("USER:FENN = 31"), kRule, QStringLiteral("P"), kLib2));
  EXPECT_EQ(TrusteeRows(kLib2, kDoc), (QStringList{"U:FENN=31", "U:JSMITH=191", "U:MJONES=191"}));
}

TEST_P(AddSecurityTest, ViewsAreRefreshedUnlessTheCommandLineSaysNot) {
  Document(kLib1, kDoc, kJsmith, kMjones, 0);
  // Counting from before the call means earlier refresh commands do not disturb the check.
  const int before = Hooks().CountClientCommand(dm::kRefreshAllViews);
  EXPECT_TRUE(Apply(QStringLiteral("USER:FENN = 45")));
  EXPECT_EQ(Hooks().CountClientCommand(dm::kRefreshAllViews), before + 1);
  // With "/RV" on the command line, the call sends no further refresh command.
  state.Program.CommandLine = QStringLiteral("/G /RV");
  EXPECT_TRUE(Apply(QStringLiteral("USER:FENN = 31")));
  EXPECT_EQ(Hooks().CountClientCommand(dm::kRefreshAllViews), before + 1);
}

TEST_P(AddSecurityTest, NamesWithApostrophesStayLiterals) {
  // The doubled quote is SQL literal escaping, so the stored user id is O'BRIEN.
  Exec(kLib1,
       QStringLiteral(
           "INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID, PRIMARY_GROUP) VALUES (40, 'O''BRIEN', 11)"));
  Document(kLib1, kDoc, kJsmith, kMjones, 0);
  // The second entry's id contains quotes and SQL words. The expected rows show it matched nobody
  // and added no row, while O'BRIEN got 45.
  EXPECT_TRUE(Apply(QStringLiteral("USER:O'BRIEN = 45; USER:X') OR 1=1 OR ('' = 31")));
  EXPECT_EQ(TrusteeRows(kLib1, kDoc), (QStringList{"U:JSMITH=191", "U:MJONES=191", "U:O'BRIEN=45"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, AddSecurityTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           // Gives each instance a readable engine suffix in the test names.
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

}  // namespace
