#include <gtest/gtest.h>

#include "WorkspaceFixture.h"
#include "security/workspaces/QuickSearch.h"

namespace amb::test {
namespace {

// A search form whose columns name their tables; JSMITH and MJONES search with it.
const char* const kSearchForm =
    "[CMSFORM]\r\nName=QS_MATTERS\r\n"
    "[CMSEDIT]\r\nName=CLIENT_ID\r\nSQLInfo=DOCSADM.CLIENT.\r\nType=0\r\n"
    "[CMSEDIT]\r\nName=MATTER_ID\r\nSQLInfo=DOCSADM.MATTER.\r\nType=0\r\n"
    "[CMSEDIT]\r\nName=DOCNUM\r\nSQLInfo=DOCSADM.PROFILE.\r\nType=4\r\n";

class QuickSearchTest : public WorkspaceFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    Start(GetParam());
    Exec(kDocLib, QStringLiteral("INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME, FORM_TITLE, FORM_TYPE, "
                                 "FORM_DEFINITION) VALUES (38, 'QS_MATTERS', 'Matters', 'S', '%1')")
                      .arg(QLatin1String(kSearchForm)));
    Exec(kDocLib, QStringLiteral(
                      "UPDATE DOCSADM.PEOPLE SET SEARCH_FORM_ID = 38 WHERE USER_ID IN ('JSMITH', 'MJONES')"));
    state.Rules.RulesArray[1][RuleQuicksearchRange] = QStringLiteral("90");
    state.Pipeline.TemplateColumnValues = {
        {QStringLiteral("MATTER"), QStringLiteral("MATTER_ID"), QStringLiteral("0001")},
        {QStringLiteral("CLIENT"), QStringLiteral("CLIENT_ID"), QStringLiteral("O'NEIL")},
        {QStringLiteral("PROFILE"), QStringLiteral("DOCNUM"), QStringLiteral("12.6")}};
  }
  int Search(const QString& user) {
    state.Pipeline.LastQuickSearchName.clear();
    return CreateQuickSearch(state, QString(), kDocLib, QString(), user, 1);
  }
  Rows Rights(int search) {
    return Query(kDocLib,
                 QStringLiteral("SELECT PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE THING = %1 "
                                "ORDER BY PERSONORGROUP")
                     .arg(search));
  }
};

TEST_P(QuickSearchTest, OneRowPerCriteriaSharedWithEveryUser) {
  const int search = Search(QStringLiteral("JSMITH"));
  ASSERT_NE(search, 0);
  const QString name = QStringLiteral("CLIENT_ID=O'NEIL AND MATTER_ID=0001 AND DOCNUM=12.6");
  EXPECT_EQ(state.Pipeline.LastQuickSearchName, name);
  const Rows rows =
      Query(kDocLib, QStringLiteral("SELECT SYSTEM_ID, DESCRIPTION, CRITERIA, ICONIZED, FORM_ID "
                                    "FROM DOCSADM.QUICKSEARCH"));
  ASSERT_EQ(rows.Count(), 1u);
  EXPECT_EQ(rows.Value(0, 1), name);
  EXPECT_EQ(rows.Value(0, 2),
            "CLIENT_ID='O'NEIL',MATTER_ID='0001',DOCNUM=13,LAST_EDIT_DATE='%TODAY MINUS 90 TO %TODAY'");
  EXPECT_EQ(rows.Value(0, 3), "Y");
  EXPECT_EQ(rows.Value(0, 4), "38");
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMainLib);

  // Found again by its criteria: the second user shares it with lesser rights.
  EXPECT_EQ(Search(QStringLiteral("MJONES")), search);
  EXPECT_EQ(state.Pipeline.LastQuickSearchName, name);
  // The first user again: nothing more.
  EXPECT_EQ(Search(QStringLiteral("JSMITH")), search);
  EXPECT_EQ(Scalar(kDocLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.QUICKSEARCH")), "1");
  const Rows rights = Rights(search);
  ASSERT_EQ(rights.Count(), 2u);
  EXPECT_EQ(rights.Value(0, 0) + u' ' + rights.Value(0, 1), QStringLiteral("21 255"));
  EXPECT_EQ(rights.Value(1, 0) + u' ' + rights.Value(1, 1), QStringLiteral("22 45"));
}

TEST_P(QuickSearchTest, CriteriaThatOnlyLookAlikeAreAnotherSearch) {
  // Stored criteria that a LIKE pattern with these values would take for the same.
  Exec(
      kDocLib,
      QStringLiteral(
          "INSERT INTO DOCSADM.QUICKSEARCH (SYSTEM_ID, DESCRIPTION, CRITERIA, ICONIZED, "
          "FORM_ID) VALUES (9000, 'Other', "
          "'CLIENT_ID=''O''NEILS'',MATTER_ID=''0001'',DOCNUM=13,LAST_EDIT_DATE=''%TODAY MINUS 90 TO %TODAY''', "
          "'Y', 38)"));
  state.Pipeline.TemplateColumnValues[1].Value = QStringLiteral("O'NEIL_");
  const int search = Search(QStringLiteral("JSMITH"));
  EXPECT_NE(search, 0);
  EXPECT_NE(search, 9000);
  EXPECT_EQ(Scalar(kDocLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.QUICKSEARCH")), "2");
}

// A name built from long values keeps the first 255 characters the search's name holds.
TEST_P(QuickSearchTest, ANameLongerThanTheSearchHoldsIsCut) {
  state.Pipeline.TemplateColumnValues[1].Value = QString(230, u'c');
  ASSERT_NE(Search(QStringLiteral("JSMITH")), 0);
  const QString name = QStringLiteral("CLIENT_ID=") + QString(230, u'c') +
                       QStringLiteral(" AND MATTER_ID=0001 AND DOCNUM=12.6");
  EXPECT_EQ(state.Pipeline.LastQuickSearchName, name);
  EXPECT_EQ(Scalar(kDocLib, QStringLiteral("SELECT DESCRIPTION FROM DOCSADM.QUICKSEARCH")), name.left(255));
}

INSTANTIATE_TEST_SUITE_P(Engines, QuickSearchTest, ::testing::Values(Engine::SqlServer, Engine::Oracle));

TEST_F(WorkspaceFixture, QuickSearchNeedsValuesAFormMatchAndAKnownUser) {
  Start(Engine::SqlServer);
  EXPECT_EQ(CreateQuickSearch(state, QString(), kDocLib, QString(), QStringLiteral("JSMITH"), 1), 0);
  // The default form reads CLIENT_ID from CLIENT: the matter's link of that name is no match.
  state.Pipeline.TemplateColumnValues = {
      {QStringLiteral("MATTER"), QStringLiteral("CLIENT_ID"), QStringLiteral("1001")}};
  EXPECT_EQ(CreateQuickSearch(state, QString(), kDocLib, QString(), QStringLiteral("JSMITH"), 1), 0);
  EXPECT_TRUE(Logged("Setting Search Object using form QBE_DEF in library DOCLIB"));
  // Criteria given by the caller: the row is made; an unknown user gets no rights on it.
  const int search = CreateQuickSearch(state, QStringLiteral("Mine"), kDocLib,
                                       QStringLiteral("CLIENT_ID='1001'"), QStringLiteral("NOBODY"), 1);
  EXPECT_NE(search, 0);
  EXPECT_EQ(
      Scalar(kDocLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SECURITY WHERE THING = %1").arg(search)),
      "0");
}

// The default search form names the table each column's value is read from: a value counts for
// the column only when read from that table, and the conditions follow the form's order.
TEST_F(WorkspaceFixture, QuickSearchFromTheDefaultForm) {
  Start(Engine::SqlServer);
  state.Pipeline.TemplateColumnValues = {
      {QStringLiteral("PROFILE"), QStringLiteral("MATTER"), QStringLiteral("7")},
      {QStringLiteral("MATTER"), QStringLiteral("CLIENT_ID"), QStringLiteral("9")},
      {QStringLiteral("MATTER"), QStringLiteral("MATTER_ID"), QStringLiteral("M7")},
      {QStringLiteral("CLIENT"), QStringLiteral("CLIENT_ID"), QStringLiteral("C1")},
      {QStringLiteral("PEOPLE"), QStringLiteral("DOCNAME"), QStringLiteral("Not a profile value")},
      {QStringLiteral("PROFILE"), QStringLiteral("DOCNAME"), QStringLiteral("Lease")}};
  const int search = CreateQuickSearch(state, QString(), kDocLib, QString(), QStringLiteral("JSMITH"), 1);
  ASSERT_NE(search, 0);
  const Rows rows = Query(
      kDocLib, QStringLiteral("SELECT DESCRIPTION, CRITERIA FROM DOCSADM.QUICKSEARCH WHERE SYSTEM_ID = %1")
                   .arg(search));
  ASSERT_EQ(rows.Count(), 1u);
  EXPECT_EQ(rows.Value(0, 0), "DOCNAME=Lease AND CLIENT_ID=C1 AND MATTER_ID=M7");
  EXPECT_EQ(rows.Value(0, 1), "DOCNAME='Lease',CLIENT_ID='C1',MATTER_ID='M7'");
}

}  // namespace
}  // namespace amb::test
