// The columns of the index a rule's texts call for: what the texts name, and what of it the library's
// dictionary lets into an index statement.
#include <gtest/gtest.h>

#include "common/rules/RuleIndexes.h"

namespace amb {
namespace {

// Each entry is a name followed by two numbers, the last of them a length. Custom1's mixed case
// lets the first case show that a template's CUSTOM1 matches it regardless of case. C1);DROP is
// listed so the test can show that such a name stays out even though the dictionary has it.
const std::vector<ProfileColumn> kDictionary = {
    {QStringLiteral("DOCNUMBER"), 4, 0},      {QStringLiteral("MATTER"), 4, 0},
    {QStringLiteral("DOCUMENTTYPE"), 4, 0},   {QStringLiteral("APPLICATION"), 4, 0},
    {QStringLiteral("Custom1"), 0, 64},       {QStringLiteral("CUSTOM2"), 0, 64},
    {QStringLiteral("ABSTRACT"), 0, 2000},    {QStringLiteral("DOCNAME"), 0, 240},
    {QStringLiteral("C1);DROP"), 0, 10},      {QStringLiteral("LAST_EDIT_DATE"), 8, 0},
    {QStringLiteral("PD_ADDRESSEE"), 0, 200},
};

// A lone MATTER gives an empty list. In the last case the expectation holds if each character
// counts as two bytes: DOCNAME and PD_ADDRESSEE take 880, and CUSTOM1 would add 128 and pass 900.
// The date column still fits after them.
TEST(RuleIndexes, ColumnsOfTheIndexARuleCallsFor) {
  const struct {
    const char* name;
    QString folderTemplate, emailTemplate, criteria;
    QStringList columns;
  } cases[] = {
      {"a custom column level", QStringLiteral("CUSTOM %\\% %CUSTOM1%"), {}, {}, {QStringLiteral("CUSTOM1")}},
      {"levels first, then the criteria, each once",
       QStringLiteral("%CUSTOM2.X% %\\% %MATTER.CLIENT_ID.CLIENT_NAME% [%MATTER.MATTER_ID%]"),
       {},
       QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER' AND %CUSTOM2% <> ''"),
       {QStringLiteral("CUSTOM2"), QStringLiteral("MATTER"), QStringLiteral("APPLICATION")}},
      {"the owner before a path, and a blank that ends a token",
       {},
       QStringLiteral("%DOCSADM.CUSTOM1 x%@firm"),
       {},
       {QStringLiteral("CUSTOM1")}},
      {"a custom link's reported columns",
       QStringLiteral("[PROFILE.CUSTOM2, [OWNER].PROFILE.MATTER|x|y]"),
       {},
       {},
       {QStringLiteral("CUSTOM2"), QStringLiteral("MATTER")}},
      {"one column a set-up index serves alone", QStringLiteral("%MATTER.MATTER_ID%"), {}, {}, {}},
      {"names that are no columns, nor plain names",
       QStringLiteral("%NOT_A_COLUMN% %C1);DROP TABLE X% %TODAY-3%"),
       {},
       QStringLiteral("%LEFT4%"),
       {}},
      {"a key, and a column too long for a key, are left out",
       QStringLiteral("%DOCNUMBER% %ABSTRACT% %CUSTOM1%"),
       {},
       {},
       {QStringLiteral("CUSTOM1")}},
      {"columns beyond SQL Server's 900 bytes of a key are left out",
       QStringLiteral("%DOCNAME% %PD_ADDRESSEE% %CUSTOM1% %LAST_EDIT_DATE%"),
       {},
       {},
       {QStringLiteral("DOCNAME"), QStringLiteral("PD_ADDRESSEE"), QStringLiteral("LAST_EDIT_DATE")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // NamedColumns takes the folder template, the e-mail template, the criteria and the owner.
    // IndexColumns then keeps only the names that the dictionary has and that fit an index, in the
    // order they were first named.
    EXPECT_EQ(
        IndexColumns(NamedColumns(c.folderTemplate, c.emailTemplate, c.criteria, QStringLiteral("DOCSADM")),
                     kDictionary),
        c.columns);
  }
}

TEST(RuleIndexes, TheNameFitsEveryEngineAndTellsColumnListsApart) {
  const QString one = RuleIndexName({QStringLiteral("CUSTOM1")});
  EXPECT_TRUE(one.startsWith(QStringLiteral("PROFILE_TREL_")));
  // 30 characters is the length the name has to fit on every engine.
  EXPECT_LE(one.size(), 30);
  EXPECT_EQ(one, RuleIndexName({QStringLiteral("CUSTOM1")}));
  EXPECT_NE(one, RuleIndexName({QStringLiteral("CUSTOM1"), QStringLiteral("MATTER")}));
  // Order counts: the same columns in another order give another name, which keeps a statement's
  // column order tied to its name.
  EXPECT_NE(RuleIndexName({QStringLiteral("CUSTOM1"), QStringLiteral("MATTER")}),
            RuleIndexName({QStringLiteral("MATTER"), QStringLiteral("CUSTOM1")}));
  // The statement keeps the [OWNER] placeholder and lists the columns in the order given.
  EXPECT_EQ(RuleIndexStatement({QStringLiteral("CUSTOM1"), QStringLiteral("MATTER")}),
            QStringLiteral("CREATE INDEX %1 ON [OWNER].PROFILE (CUSTOM1, MATTER)")
                .arg(RuleIndexName({QStringLiteral("CUSTOM1"), QStringLiteral("MATTER")})));
}

}  // namespace
}  // namespace amb
