// Audit rows of security changes: written only where the library carries the audit tables.
#include <gtest/gtest.h>

#include <QLocale>
#include <functional>

#include "SecurityFixture.h"
#include "platform/dm/DmSqlObject.h"
#include "security/AddSecurity.h"
#include "security/AuditInformation.h"
#include "security/InheritSecurity.h"

using namespace amb;
using namespace amb::test;

namespace {

// The document every test secures; its PROFILE key and SECURITY THING is Key(1001) = 101001.
constexpr int kDoc = 1001;
constexpr int kAdmin = 20;  // the session's user, DMADMIN

// Each test runs once per engine given at the instantiation below, each time against fresh
// simulated libraries.
class AuditTest : public SecurityFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  // Start(..., true) creates the audit tables in both libraries. The fixed clock keeps AUDIT_DATE
  // the same on every run. resize(2) makes index 1 exist before RuleAppendTrustees is set on it.
  void SetUp() override {
    Start(GetParam(), true);
    state.Clock = [] { return QDateTime(QDate(2026, 12, 11), QTime(17, 26, 12)); };
    state.Rules.RulesArray.resize(2);
    state.Rules.RulesArray[1][RuleAppendTrustees] = QStringLiteral("1");
  }
  // Rows as "type trustee rights", in the order written.
  QStringList AuditRows() {
    // Only the first three columns reach the returned strings. The other five are checked on every
    // row instead, so a wrong item, table, user, application or status fails the test even when
    // the summary strings match.
    const Rows rows =
        Query(kLib1, QStringLiteral("SELECT AUDIT_TYPE, PERSONORGROUP, ACCESSRIGHTS, ITEM_ID, ITEM_TABLE, "
                                    "USER_SYSTEM_ID, USER_APPLICATION, AUDIT_STATUS "
                                    "FROM DOCSADM.TREL_AUDIT_SEC"));
    QStringList out;
    // EXPECT rather than ASSERT, so one bad row does not stop the rest from being collected and
    // compared.
    for (size_t i = 0; i < rows.Count(); ++i) {
      EXPECT_EQ(rows.Value(i, 3), QString::number(kDoc));
      EXPECT_EQ(rows.Value(i, 4), QStringLiteral("PROFILE"));
      EXPECT_EQ(rows.Value(i, 5), QString::number(kAdmin));
      EXPECT_EQ(rows.Value(i, 6), QStringLiteral("Ambrellis"));
      EXPECT_EQ(rows.Value(i, 7), QStringLiteral("0"));
      // For example, removing trustee 24 that held 45 gives "-1 24 45", and adding it with 31
      // gives "1 24 31".
      out << QStringLiteral("%1 %2 %3").arg(rows.Value(i, 0), rows.Value(i, 1), rows.Value(i, 2));
    }
    return out;
  }
  // Always passes AuditItemSecurity; OtherKinds calls AddAuditInformation directly for the other
  // kinds.
  bool Audit(int action, int personOrGroup, int rights, int item, const QString& names) {
    return AddAuditInformation(state, AuditItemSecurity, action, personOrGroup, rights, item, names);
  }
};

// The secured document holds trustee 24 with 45, and the template sets 24 to 31 and adds group 13
// with 45. The author (21) and typist (22) are recorded with 191. The changed trustee shows up as
// its old row removed, then its new row added.
TEST_P(AuditTest, TemplateChangesAreRecordedRemovalBeforeAddition) {
  Document(kLib1, kDoc, kJsmith, kMjones, 1);
  Trustee(kLib1, kDoc, kAlee, 45);
  ASSERT_TRUE(AddSecurity(state, kDoc, QStringLiteral("USER:ALEE = 31; GROUP:CORPORATE = 45"), 1,
                          QStringLiteral("P"), kLib1));
  EXPECT_EQ(AuditRows(), (QStringList{"1 21 191", "1 22 191", "-1 24 45", "1 24 31", "1 13 45"}));
}

// Folder 500 grants group 13 127. The document holds a person (24), a group (11) and the everyone
// row (0). Every one of these three rows must be audited as removed, not only the person.
TEST_P(AuditTest, InheritanceRecordsEveryRowItTakesAwayGroupsAndEveryoneIncluded) {
  Document(kLib1, 500, kJsmith, kJsmith, 1, QStringLiteral("F"));
  Trustee(kLib1, 500, kCorporate, 127);
  Document(kLib1, kDoc, kJsmith, kMjones, 1);
  Trustee(kLib1, kDoc, kAlee, 45);
  Trustee(kLib1, kDoc, kDocsUsers, 45);
  Trustee(kLib1, kDoc, 0, 191);
  ASSERT_TRUE(InheritSecurity(state, kDoc, 500, kLib1, kLib1));
  QStringList rows = AuditRows();
  // The additions come first and in a fixed order: author, typist, then the folder's trustee.
  EXPECT_EQ(rows.mid(0, 3), (QStringList{"1 21 191", "1 22 191", "1 13 127"}));
  rows = rows.mid(3);
  // The order of the removals is not pinned, so they are sorted before comparing.
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"-1 0 191", "-1 11 45", "-1 24 45"}));
}

// Applying the same security again records nothing; a trustee whose rights changed is recorded as
// its old row going and its new row coming.
TEST_P(AuditTest, SecurityAppliedAgainRecordsOnlyWhatChanged) {
  Document(kLib1, 500, kJsmith, kJsmith, 1, QStringLiteral("F"));
  Trustee(kLib1, 500, kCorporate, 127);
  Trustee(kLib1, 500, kDocsUsers, 45);
  QString templateText = QStringLiteral("USER:ALEE = 31; GROUP:DOCS_SUPERVISORS = 255");
  // Apply runs the operation, Change alters what the next Apply will write, and ChangeRows are the
  // audit rows expected to be appended by that next Apply.
  const struct {
    const char* Name;
    std::function<bool()> Apply;
    std::function<void()> Change;
    QStringList ChangeRows;
  } cases[] = {
      {"template",
       [&] { return AddSecurity(state, kDoc, templateText, 1, QStringLiteral("P"), kLib1); },
       [&] { templateText = QStringLiteral("USER:ALEE = 15; GROUP:DOCS_SUPERVISORS = 255"); },
       {"-1 24 31", "1 24 15"}},
      {"inheritance",
       [&] { return InheritSecurity(state, kDoc, 500, kLib1, kLib1); },
       [&] {
         // THING 100500 is Key(500), the folder, so this changes the group 13 row that inheritance
         // copies from 127 to 31.
         Exec(kLib1, QStringLiteral("UPDATE DOCSADM.SECURITY SET ACCESSRIGHTS = 31 "
                                    "WHERE THING = 100500 AND PERSONORGROUP = 13"));
       },
       {"-1 13 127", "1 13 31"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case rebuilds the document from nothing, with DEFAULT_RIGHTS 0, so the template case
    // leaves nothing behind for the inheritance case.
    Exec(kLib1, QStringLiteral("DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(kDoc));
    Exec(kLib1, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = %1").arg(Key(kDoc)));
    Document(kLib1, kDoc, kJsmith, kMjones, 0);
    ASSERT_TRUE(c.Apply());
    // The first application must record something, or the later equality checks would prove
    // nothing.
    const QStringList first = AuditRows();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(c.Apply());
    // Running the same input a second time must not add a single row.
    EXPECT_EQ(AuditRows(), first);
    c.Change();
    ASSERT_TRUE(c.Apply());
    // Only the changed trustee is appended. In the template case, trustee 24 going from 31 to 15
    // gives "-1 24 31" followed by "1 24 15".
    EXPECT_EQ(AuditRows(), first + c.ChangeRows);
    Exec(kLib1, QStringLiteral("DELETE FROM DOCSADM.TREL_AUDIT_SEC"));
  }
}

// The document holds four trustees: 21 with 255, 24 with 45, 13 with 127 and everyone (0) with
// 191. Each case starts from an empty audit table and an empty log.
TEST_P(AuditTest, ItemSecurityCalls) {
  Document(kLib1, kDoc, kJsmith, kMjones, 1);
  Trustee(kLib1, kDoc, kJsmith, 255);
  Trustee(kLib1, kDoc, kAlee, 45);
  Trustee(kLib1, kDoc, kCorporate, 127);
  Trustee(kLib1, kDoc, 0, 191);
  struct Case {
    const char* Name;
    int Action;
    int PersonOrGroup;
    int Rights;
    int Item;
    const char* Names;
    bool Result;
    QStringList Rows;
  };
  // With kAuditAllRemoved, rights -1 records each trustee's own rights, while 0 records 0 for each
  // of them. A name is looked up only as the kind asked for, so DOCS_USERS fails when looked up as
  // a person. A negative Item is read as a profile key, so -Key(kDoc) finds the document and -5012
  // finds nothing.
  const std::vector<Case> cases = {
      {"all removed, each with its rights",
       kAuditAllRemoved,
       0,
       -1,
       kDoc,
       "",
       true,
       {"-1 0 191", "-1 13 127", "-1 21 255", "-1 24 45"}},
      {"all removed, one number",
       kAuditAllRemoved,
       0,
       0,
       kDoc,
       "",
       true,
       {"-1 0 0", "-1 13 0", "-1 21 0", "-1 24 0"}},
      {"a removal reads the current rights",
       kAuditRemoved,
       kAuditPersonByName,
       0,
       kDoc,
       "ALEE",
       true,
       {"-1 24 45"}},
      {"a trustee not held records nothing", kAuditRemoved, kAuditPersonByName, 0, kDoc, "TBROWN", true, {}},
      {"group by name", kAuditAdded, kAuditGroupByName, 45, kDoc, "DOCS_USERS", true, {"1 11 45"}},
      {"the same name as a person is not there",
       kAuditAdded,
       kAuditPersonByName,
       45,
       kDoc,
       "DOCS_USERS",
       false,
       {}},
      {"unknown name", kAuditAdded, kAuditPersonByName, 45, kDoc, "NOBODY", false, {}},
      {"everyone by number", kAuditAdded, 0, 191, kDoc, "", true, {"1 0 191"}},
      {"item by its key", kAuditAdded, kAlee, 15, -Key(kDoc), "", true, {"1 24 15"}},
      {"unknown key", kAuditAdded, kAlee, 15, -5012, "", false, {}},
      {"name with an apostrophe", kAuditAdded, kAuditPersonByName, 15, kDoc, "O'X", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Exec(kLib1, QStringLiteral("DELETE FROM DOCSADM.TREL_AUDIT_SEC"));
    ClearLog();
    // Names are passed as QString even when empty. The apostrophe case must return false and write
    // no row.
    EXPECT_EQ(Audit(c.Action, c.PersonOrGroup, c.Rights, c.Item, QString::fromUtf8(c.Names)), c.Result);
    QStringList rows = AuditRows();
    rows.sort();
    EXPECT_EQ(rows, c.Rows);
    // Success and failure each leave exactly one of the two messages. A removal of a trustee that
    // is not held still returns true and logs the adding message, even though it writes no row.
    EXPECT_EQ(Logged(QStringLiteral("Warning: Unable to add audit item")), !c.Result);
    EXPECT_EQ(LogText().contains(QStringLiteral("Adding audit information to TREL_AUDIT_SEC")), c.Result);
  }
}

// The clock moves forward one second on each read, so two rows stamped from separate reads would
// give two distinct dates. The call writes two rows (trustees 21 and 24), and both must share one
// AUDIT_DATE.
TEST_P(AuditTest, OneCallCarriesOneDate) {
  Document(kLib1, kDoc, kJsmith, kMjones, 1);
  Trustee(kLib1, kDoc, kJsmith, 255);
  Trustee(kLib1, kDoc, kAlee, 45);
  int tick = 0;
  state.Clock = [&] { return QDateTime(QDate(2026, 12, 11), QTime(17, 26, 12)).addSecs(tick++); };
  ASSERT_TRUE(Audit(kAuditAllRemoved, 0, -1, kDoc, QString()));
  const Rows dates = Query(kLib1, QStringLiteral("SELECT DISTINCT AUDIT_DATE FROM DOCSADM.TREL_AUDIT_SEC"));
  ASSERT_EQ(dates.Count(), 1u);
  // Only the leading date part of the stored value is compared.
  EXPECT_TRUE(dates.Value().startsWith(QStringLiteral("2026-12-11"))) << dates.Value().toStdString();
}

// The membership kind writes to TREL_AUDIT_PG and the wall kind writes to TREL_AUDIT_TRELWALL.
// Kinds 0 and 4 are rejected. Every call passes item 7.
TEST_P(AuditTest, OtherKinds) {
  // Counted from the data rather than written as a number, so it also includes the FENN membership
  // that the fixture adds to group 11.
  const int members =
      Scalar(kLib1, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLEGROUPS WHERE GROUPS_SYSTEM_ID = 11"))
          .toInt();
  struct Case {
    const char* Name;
    int Kind;
    int Action;
    int PersonOrGroup;
    int Rights;
    const char* Names;
    bool Result;
    int MembershipRows;
    int WallRows;
  };
  // A person named alone (PersonOrGroup -1) records each of that person's memberships: 2 rows.
  // Adding " | 'DOCS_USERS'" limits the rows to the listed groups: 1 row. A group name with
  // kAuditAllRemoved records one row per member. With no name and id 0 the call fails.
  const std::vector<Case> cases = {
      {"unknown kind 0", 0, 1, 0, 0, "", false, 0, 0},
      {"unknown kind 4", 4, 1, 0, 0, "", false, 0, 0},
      {"a person's memberships", AuditGroupMembership, 1, -1, -1, "JSMITH", true, 2, 0},
      {"a person's memberships in listed groups", AuditGroupMembership, 1, -1, -1, "JSMITH | 'DOCS_USERS'",
       true, 1, 0},
      {"a group's members", AuditGroupMembership, kAuditAllRemoved, 0, -1, "DOCS_USERS", true, members, 0},
      {"neither person nor group", AuditGroupMembership, 1, 0, -1, "", false, 0, 0},
      {"a wall row", AuditTrelWall, 5, 21, 45, "MATTER", true, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both tables and the log are emptied so each case's counts are its own.
    Exec(kLib1, QStringLiteral("DELETE FROM DOCSADM.TREL_AUDIT_PG"));
    Exec(kLib1, QStringLiteral("DELETE FROM DOCSADM.TREL_AUDIT_TRELWALL"));
    ClearLog();
    EXPECT_EQ(AddAuditInformation(state, c.Kind, c.Action, c.PersonOrGroup, c.Rights, 7,
                                  QString::fromUtf8(c.Names)),
              c.Result);
    EXPECT_EQ(Scalar(kLib1, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_AUDIT_PG")).toInt(),
              c.MembershipRows);
    EXPECT_EQ(Scalar(kLib1, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_AUDIT_TRELWALL")).toInt(),
              c.WallRows);
    // An unknown kind must fail without writing anything to the log.
    if (c.Kind == 0 || c.Kind == 4) {
      EXPECT_TRUE(LogText().isEmpty());
    }
  }
  // The wall case is the last one, and its row survives because the tables are only emptied at the
  // start of each pass; its table name is taken from Names.
  EXPECT_EQ(Scalar(kLib1, QStringLiteral("SELECT TABLE_NAME FROM DOCSADM.TREL_AUDIT_TRELWALL")),
            QStringLiteral("MATTER"));
}

// The name generator turns the engine into a readable suffix such as AuditTest/Oracle.
INSTANTIATE_TEST_SUITE_P(Engines, AuditTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

// No parameter: a single engine is enough to show the behaviour when the audit tables are absent.
class WithoutAuditTables : public SecurityFixture {};

TEST_F(WithoutAuditTables, NothingIsWrittenOrLogged) {
  // Passing false means neither library gets any TREL_AUDIT table.
  Start(Engine::SqlServer, false);
  Document(kLib1, kDoc, kJsmith, kMjones, 1);
  Trustee(kLib1, kDoc, kAlee, 45);
  ClearLog();
  // Statements issued before this mark (the setup inserts) are excluded from the checks below.
  const size_t mark = StatementMark();
  // Every kind fails without issuing a statement and without logging.
  for (int kind : {AuditGroupMembership, AuditItemSecurity, AuditTrelWall})
    EXPECT_FALSE(
        AddAuditInformation(state, kind, kAuditRemoved, kAuditPersonByName, 0, kDoc, QStringLiteral("ALEE")));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  EXPECT_TRUE(LogText().isEmpty());
  // Securing an item still succeeds without the tables, and none of its statements mention them.
  EXPECT_TRUE(AddSecurity(state, kDoc, QStringLiteral("USER:FENN = 45"), 1, QStringLiteral("F"), kLib1));
  for (const QString& text : StatementsSince(mark)) EXPECT_FALSE(text.contains(QStringLiteral("TREL_AUDIT")));
}

// The literal reads the same under any locale.
TEST(AuditDate, SpelledWithoutTheLocale) {
  // A copy of the current default locale, restored at the end. EXPECT failures do not return
  // early, so the restore always runs.
  const QLocale saved;
  // A German default would change a locale-dependent month or AM/PM spelling, so it shows whether
  // the literal depends on the locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QDateTime moment(QDate(2026, 12, 11), QTime(17, 26, 12));
  // Vendor 0 gives a quoted 12-hour literal with AM/PM. Oracle gives TO_DATE with a 24-hour time.
  EXPECT_EQ(AuditDateLiteral(moment, 0), QStringLiteral("'2026-12-11 05:26:12 PM'"));
  EXPECT_EQ(AuditDateLiteral(moment, dm::kVendorOracle),
            QStringLiteral("TO_DATE('2026-12-11 17:26:12', 'YYYY-MM-DD HH24:MI:SS')"));
  // Twelve hours earlier gives a morning time, 05 in HH24 form. It also shows that
  // kVendorOracleAlt is formatted the same way as kVendorOracle.
  EXPECT_EQ(AuditDateLiteral(moment.addSecs(-12 * 3600), dm::kVendorOracleAlt),
            QStringLiteral("TO_DATE('2026-12-11 05:26:12', 'YYYY-MM-DD HH24:MI:SS')"));
  QLocale::setDefault(saved);
}

}  // namespace
