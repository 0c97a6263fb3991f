// Building the criteria, the security template and the e-mail template from tokens, lookups and the
// rights prompt.
#include <gtest/gtest.h>

#include "StateFixture.h"
#include "editor/LookupHandOff.h"
#include "editor/RuleTextCommands.h"
#include "editor/RuleTexts.h"

using namespace amb;
using namespace amb::test;

namespace {

// Answers a lookup with the given values, and records what was asked.
class FakeLookup : public LookupHandOff {
 public:
  // Holds the values every Pick answers with. With none given, each lookup comes back empty, which
  // these tests treat as a cancel.
  explicit FakeLookup(QStringList values = {}) : values_(std::move(values)) {}
  // The request is recorded before its results are replaced, so asked keeps each request as the
  // code under test built it.
  void Pick(LookupRequest& request) override {
    asked.push_back(request);
    request.ClearResults();
    for (const QString& value : values_) request.AddResult(value);
  }
  std::vector<LookupRequest> asked;

 private:
  QStringList values_;
};

using RuleTextEditingTest = StateFixture;

// CriteriaWithToken trims the criteria and appends "token = ". Empty criteria take the token
// alone. After other text that ends in AND or "or", the token follows directly. A criterion that
// is only AND still gets " AND " added.
TEST(RuleTexts, CriteriaJoinDroppedTokens) {
  const struct {
    const char* Criteria;
    const char* Token;
    const char* Result;
  } cases[] = {
      {"%APPLICATION.APPLICATION% <> 'FOLDER'", "%AUTHOR.USER_ID%",
       "%APPLICATION.APPLICATION% <> 'FOLDER' AND %AUTHOR.USER_ID% = "},
      {"", "%ABSTRACT%", "%ABSTRACT% = "},
      {"  %A% = 1 or ", "%B%", "%A% = 1 or %B% = "},
      {"%A% = 1 AND", "%B%", "%A% = 1 AND %B% = "},
      {"AND", "%X%", "AND AND %X% = "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CriteriaWithToken(QString::fromLatin1(c.Criteria), QString::fromLatin1(c.Token)),
              QString::fromLatin1(c.Result))
        << c.Criteria;
}

// SecurityWithToken joins with "; ". A trailing "; " is not doubled. A token already present gives
// nullopt.
TEST(RuleTexts, SecurityAndEmailTakeATokenOnce) {
  EXPECT_EQ(SecurityWithToken(QStringLiteral("GROUP:DOCS_USERS = 45"), QStringLiteral("%AUTHOR%")),
            QStringLiteral("GROUP:DOCS_USERS = 45; %AUTHOR%"));
  EXPECT_EQ(SecurityWithToken(QStringLiteral("GROUP:X = 1; "), QStringLiteral("%TYPIST%")),
            QStringLiteral("GROUP:X = 1; %TYPIST%"));
  EXPECT_EQ(SecurityWithToken(QStringLiteral("GROUP:DOCS_USERS = 45; %AUTHOR%"), QStringLiteral("%AUTHOR%")),
            std::nullopt);
  // Only AUTHOR and TYPIST, bare or with .USER_ID, are taken into security. Other tokens, and an
  // unclosed one, are refused.
  for (const char* token : {"%AUTHOR%", "%TYPIST%", "%AUTHOR.USER_ID%", "%TYPIST.USER_ID%"})
    EXPECT_TRUE(SecurityTakesToken(QString::fromLatin1(token))) << token;
  for (const char* token : {"%AUTHOR.PRIMARY_GROUP%", "%MATTER.CLIENT_ID%", "%DATE%", "%AUTHOR"})
    EXPECT_FALSE(SecurityTakesToken(QString::fromLatin1(token))) << token;

  // EmailWithToken joins tokens with no separator and refuses one already present. A longer token
  // that merely starts with the new one does not count as a match.
  QString email = EmailWithToken(QString(), QStringLiteral("%MATTER.CLIENT_ID%")).value();
  email = EmailWithToken(email, QStringLiteral("%MATTER.MATTER_ID%")).value();
  EXPECT_EQ(email, QStringLiteral("%MATTER.CLIENT_ID%%MATTER.MATTER_ID%"));
  EXPECT_EQ(EmailWithToken(email, QStringLiteral("%MATTER.MATTER_ID%")), std::nullopt);
  EXPECT_EQ(
      EmailWithToken(QStringLiteral("%MATTER.CLIENT_ID.CLIENT_NAME%"), QStringLiteral("%MATTER.CLIENT_ID%")),
      QStringLiteral("%MATTER.CLIENT_ID.CLIENT_NAME%%MATTER.CLIENT_ID%"));

  // Cleaning removes blanks, quotes, line breaks and "@". Blank-only input comes out empty.
  EXPECT_EQ(CleanEmailTemplate(QStringLiteral(" %A% . %B%@ ")), QStringLiteral("%A%.%B%"));
  EXPECT_EQ(CleanEmailTemplate(QStringLiteral("\"%A%\"\r\n.x")), QStringLiteral("%A%.x"));
  EXPECT_EQ(CleanEmailTemplate(QStringLiteral("   ")), QString());
}

// PlaceholderTrustee returns the trustee before the first "= [0 - 255]". It is an empty string
// when the placeholder stands at the very start, and nullopt when there is no placeholder.
TEST(RuleTexts, RightsFillTheFirstPlaceholder) {
  const QString text = QStringLiteral("GROUP:DOCS_USERS = [0 - 255]; USER:PIKE = [0 - 255]");
  EXPECT_EQ(PlaceholderTrustee(text), QStringLiteral("GROUP:DOCS_USERS"));
  EXPECT_EQ(PlaceholderTrustee(QStringLiteral("GROUP:DOCS_USERS = 45; USER:PIKE = [0 - 255]")),
            QStringLiteral("USER:PIKE"));
  EXPECT_EQ(PlaceholderTrustee(QStringLiteral("[0 - 255]")), QString());
  EXPECT_EQ(PlaceholderTrustee(QStringLiteral("USER:PIKE = 4")), std::nullopt);
  const struct {
    double Rights;
    const char* Result;
  } cases[] = {
      {45, "GROUP:DOCS_USERS = 45; USER:PIKE = [0 - 255]"},
      {7.6, "GROUP:DOCS_USERS = 8; USER:PIKE = [0 - 255]"},
      {255.4, "GROUP:DOCS_USERS = 255; USER:PIKE = [0 - 255]"},
      {0, "GROUP:DOCS_USERS = 0; USER:PIKE = [0 - 255]"},
      {300, "GROUP:DOCS_USERS = [0 - 255]; USER:PIKE = [0 - 255]"},
      {-1, "GROUP:DOCS_USERS = [0 - 255]; USER:PIKE = [0 - 255]"},
  };
  // Rights are rounded before use: 7.6 gives 8 and 255.4 gives 255. An answer of 300 or −1 leaves
  // the placeholder untouched.
  for (const auto& c : cases)
    EXPECT_EQ(SecurityWithRights(text, c.Rights), QString::fromLatin1(c.Result)) << c.Rights;
  // A placeholder at the very start leaves the trustee empty, and the prompt's blanks around it.
  EXPECT_TRUE(RightsPrompt(QString()).startsWith(
      QStringLiteral("Enter in a value for the security to assign to  by")));
  // The prompt for a named trustee runs to ten CRLF lines.
  EXPECT_EQ(RightsPrompt(QStringLiteral("USER:PIKE")).split(QStringLiteral("\r\n")).size(), 10);
}

// A token ending in x asks for a number that takes the place of x, so 3 turns %LEFTx% into
// %LEFT3%. An answer of −1 draws one box and gives nullopt. An empty token gives nullopt with no
// prompt at all.
TEST_F(RuleTextEditingTest, DropsAskForCountsAndReportTokensAlreadyThere) {
  dialogs.ExpectText(QStringLiteral("3"));
  EXPECT_EQ(DropOnCriteria(state, QStringLiteral("%A% = 1"), QStringLiteral("%LEFTx%")),
            QStringLiteral("%A% = 1 AND %LEFT3% = "));
  EXPECT_EQ(dialogs.prompts.back(), QStringLiteral("Enter the number for %LEFTx%"));
  dialogs.ExpectText(QStringLiteral("-1"));
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(DropOnCriteria(state, QString(), QStringLiteral("%RIGHTx%")), std::nullopt);
  EXPECT_EQ(DropOnCriteria(state, QStringLiteral("%A% = 1"), QString()), std::nullopt);

  // A refused token goes without a word; one already there is reported.
  EXPECT_EQ(DropOnSecurity(state, QStringLiteral("X"), QStringLiteral("%AUTHOR.PRIMARY_GROUP%")),
            std::nullopt);
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(
      DropOnSecurity(state, QStringLiteral(" GROUP:DOCS_USERS = 45; %AUTHOR% "), QStringLiteral("%AUTHOR%")),
      std::nullopt);
  // The report quotes the text trimmed.
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral("'%AUTHOR%' already found in 'GROUP:DOCS_USERS = 45; %AUTHOR%'"));
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(DropOnEmail(state, QStringLiteral("%A%"), QStringLiteral("%A%")), std::nullopt);
}

// The lookup is multi-select and returns text, with no filter. A GROUPS pick is written as
// "GROUP:" and a PEOPLE pick as "USER:". A group already present with " =" is skipped, and each
// new trustee gets the rights placeholder. An empty lookup leaves the text unchanged.
TEST_F(RuleTextEditingTest, LookupsAppendTrusteesWithThePlaceholder) {
  FakeLookup groups({QStringLiteral("DOCS_USERS"), QStringLiteral("LEGAL")});
  EXPECT_EQ(SecurityWithLookup(&groups, QStringLiteral("GROUP:DOCS_USERS = 45"), QStringLiteral("GROUPS")),
            QStringLiteral("GROUP:DOCS_USERS = 45; GROUP:LEGAL = [0 - 255]"));
  ASSERT_EQ(groups.asked.size(), 1u);
  EXPECT_EQ(groups.asked[0].LookupTable, QStringLiteral("GROUPS"));
  EXPECT_TRUE(groups.asked[0].LookupMultiSelect);
  EXPECT_TRUE(groups.asked[0].LookupReturnText);
  EXPECT_TRUE(groups.asked[0].LookupFilter.isEmpty());
  // The presence test reads "GROUP:<id> =", so a text without the blank takes the group again; the
  // untrimmed text ending in "; " gets a second ";".
  EXPECT_EQ(SecurityWithLookup(&groups, QStringLiteral("GROUP:DOCS_USERS=45; "), QStringLiteral("GROUPS")),
            QStringLiteral("GROUP:DOCS_USERS=45; ; GROUP:DOCS_USERS = [0 - 255]; GROUP:LEGAL = [0 - 255]"));
  FakeLookup people({QStringLiteral("PIKE")});
  EXPECT_EQ(SecurityWithLookup(&people, QString(), QStringLiteral("PEOPLE")),
            QStringLiteral(" USER:PIKE = [0 - 255]"));
  FakeLookup none;
  EXPECT_EQ(SecurityWithLookup(&none, QStringLiteral("X = 1"), QStringLiteral("PEOPLE")),
            QStringLiteral("X = 1"));
  // A variable is appended with the placeholder unless it is already in the text.
  EXPECT_EQ(SecurityWithVariable(QStringLiteral("X = 1"), QStringLiteral("%TYPIST%")),
            QStringLiteral("X = 1; %TYPIST% = [0 - 255]"));
  EXPECT_EQ(SecurityWithVariable(QStringLiteral("%TYPIST% = 1"), QStringLiteral("%TYPIST%")), std::nullopt);
}

// Each answer fills only the first placeholder left. Cancel, or 300, leaves the text for the next
// try. An empty answer fills 0, here into USER:PIKE, because DOCS_USERS already has 45. Text
// without any placeholder gives nullopt with no prompt.
TEST_F(RuleTextEditingTest, RightsPromptFillsOnePlaceholderPerAnswer) {
  QString text = QStringLiteral("GROUP:DOCS_USERS = [0 - 255]; USER:PIKE = [0 - 255]");
  dialogs.ExpectText(QStringLiteral("45"));
  text = AskRights(state, text).value();
  EXPECT_EQ(text, QStringLiteral("GROUP:DOCS_USERS = 45; USER:PIKE = [0 - 255]"));
  EXPECT_TRUE(dialogs.prompts.back().startsWith(
      QStringLiteral("Enter in a value for the security to assign to GROUP:DOCS_USERS by adding")));
  // Cancel and an answer out of range leave the placeholder for the next click.
  dialogs.ExpectText(std::nullopt);
  EXPECT_EQ(AskRights(state, text), std::nullopt);
  dialogs.ExpectText(QStringLiteral("300"));
  EXPECT_EQ(AskRights(state, text), std::nullopt);
  dialogs.ExpectText(QStringLiteral(""));
  EXPECT_EQ(AskRights(state, text), QStringLiteral("GROUP:DOCS_USERS = 45; USER:PIKE = 0"));
  EXPECT_EQ(AskRights(state, QStringLiteral("USER:PIKE = 3")), std::nullopt);
}

// The group lookup is single-select. A cancelled lookup with no current group returns empty
// without a box. With a current group, it asks whether to remove it: No keeps LEGAL and Yes clears
// it.
TEST_F(RuleTextEditingTest, WorkspaceGroupIsChosenReplacedOrRemoved) {
  FakeLookup chosen({QStringLiteral("LEGAL")});
  EXPECT_EQ(ChooseWorkspaceGroup(state, &chosen, QStringLiteral("DOCS_USERS")), QStringLiteral("LEGAL"));
  EXPECT_FALSE(chosen.asked[0].LookupMultiSelect);
  FakeLookup cancelled;
  EXPECT_EQ(ChooseWorkspaceGroup(state, &cancelled, QString()), QString());
  dialogs.Expect(BoxAnswer::No);
  EXPECT_EQ(ChooseWorkspaceGroup(state, &cancelled, QStringLiteral("LEGAL")), QStringLiteral("LEGAL"));
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Remove associated group LEGAL?"));
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_EQ(ChooseWorkspaceGroup(state, &cancelled, QStringLiteral("LEGAL")), QString());
}

// Any parenthesis draws the warning box and a true result, even one inside quotes. Text without a
// parenthesis gives false and shows no box.
TEST_F(RuleTextEditingTest, ParenthesesDrawTheWarningEvenInsideQuotes) {
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_TRUE(WarnParenthesis(state, QStringLiteral("%ABSTRACT% = 'A (B)'")));
  EXPECT_FALSE(WarnParenthesis(state, QStringLiteral("%ABSTRACT% = 'A'")));
}

}  // namespace
