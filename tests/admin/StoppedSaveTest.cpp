// A save of an administration window stopped while its rows were aside leaves them and its holder
// row; the next save of this station removes them, whatever table they are in, and leaves the rows a
// living copy or another station holds aside.
#include <gtest/gtest.h>

#include "AdminFixture.h"
#include "admin/SubscriptionColumns.h"
#include "common/rules/AsideRows.h"
#include "platform/host/StationClaim.h"

using namespace amb;
using namespace amb::test;

namespace {

// Each test seeds the settings and proxy tables with rows a stopped save left, runs one save of
// the subscription columns, and checks which rows and holder rows survive. Each test runs once for
// each engine given in the instantiation at the end of the file.
class StoppedSaveTest : public AdminFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    Start({{kMain, {}}}, GetParam());
    // Both claim sets are made on one path, so this state and the living copy work against the
    // same claims for the station.
    state.Claims = &claims;
    living.Ui = &ui;
    living.Settings = &settings;
    living.Dialog = &dialogs;
    // The living copy runs as station WS1, so the rows it holds aside look like this station's own
    // and must still survive the save.
    living.Program.MachineName = QStringLiteral("WS1");
    living.Claims = &livingClaims;
    LogOn(living);
    ASSERT_TRUE(ConnectLibrary(living, kMain));
  }
  // The lines are sorted so that comparisons do not depend on the order in which the engine
  // returns rows.
  QStringList Rows(const QString& query) {
    QStringList lines;
    for (const auto& r : Query(kMain, query).Values) lines << QStringList(r.begin(), r.end()).join(u' ');
    lines.sort();
    return lines;
  }
  void Setting(const QString& masterKey, const QString& sectionKey, const QString& subKey,
               const QString& charVal) {
    // The values are spliced into the statement as they stand, so the test only passes constants
    // that hold no quote.
    SqlExec(kMain, QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                                  "CHAR_VAL) VALUES ('%1', '%2', '%3', '%4')")
                       .arg(masterKey, sectionKey, subKey, charVal));
  }
  // The holder row a save killed while its rows were aside leaves beside them.
  void Holder(const QString& station, const QString& token, const QString& kind) {
    // The token is the section key, the kind is the sub key and the station is the value, so
    // Holders() reads a row back as, for example, "B2 SEARCH_FORMS WS1".
    Setting(QStringLiteral("AMBRELLIS_ASIDE"), token, kind, station);
  }
  void Subscription(const QString& subKey, const QString& charVal) {
    Setting(QStringLiteral("AMBRELLIS"), QStringLiteral("SUBSCRIPTION"), subKey, charVal);
  }
  QStringList Holders() {
    return Rows(
        QStringLiteral("SELECT SECTION_KEY, SUB_KEY, CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                       "WHERE MASTER_KEY = 'AMBRELLIS_ASIDE'"));
  }
  // Holder rows carry their token as the section key, so they never appear among these rows.
  QStringList Subscriptions() {
    return Rows(
        QStringLiteral("SELECT SUB_KEY, CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                       "WHERE SECTION_KEY = 'SUBSCRIPTION'"));
  }

  host::StationClaims claims{TempPath(QStringLiteral("claims"))};
  host::StationClaims livingClaims{TempPath(QStringLiteral("claims"))};
  SharedState living;
};

TEST_P(StoppedSaveTest, TheNextSaveRemovesTheRowsAStoppedSaveOfThisStationLeft) {
  Subscription(QStringLiteral("SEARCH_COLUMNS"), QStringLiteral("OTHER:DOCNAME"));
  // The stopped save of station WS1 is token A1, with the NEW and OLD rows it left under that
  // token.
  Holder(QStringLiteral("WS1"), QStringLiteral("A1"), QStringLiteral("SEARCH_COLUMNS"));
  Subscription(QStringLiteral("SEARCH_COLUMNS_NEW_A1"), QStringLiteral("DEF_PROF:X"));
  Subscription(QStringLiteral("SEARCH_COLUMNS_OLD_A1"), QStringLiteral("DEF_PROF:Y"));
  // This holder stands for rows the stopped save left in TREL_PROXY rather than in the settings
  // table; of the three proxy rows below, only the type 2 row may remain.
  Holder(QStringLiteral("WS1"), QStringLiteral("-5000"), ProxyAsideKind());
  for (const char* type : {"-5000", "-5001", "2"})
    SqlExec(kMain, QStringLiteral("INSERT INTO DOCSADM.TREL_PROXY (PROXY_SOURCE, PROXY_TARGET, ACCESSRIGHTS, "
                                  "PROXY_TYPE) VALUES (21, 22, 1, %1)")
                       .arg(QLatin1String(type)));
  // Another station's holder and its row stay whatever this save does.
  Holder(QStringLiteral("WS2"), QStringLiteral("C3"), QStringLiteral("SEARCH_FORMS"));
  Subscription(QStringLiteral("SEARCH_FORMS_NEW_C3"), QStringLiteral("DEF_PROF"));
  // A living copy on this same station holds B2, so B2's row must stay even though its holder
  // names WS1.
  const AsideHold held(living, QStringLiteral("B2"), QStringLiteral("SEARCH_FORMS"));
  Subscription(QStringLiteral("SEARCH_FORMS_NEW_B2"), QStringLiteral("DEF_PROF"));

  QStringList holdersMidSave;
  // The hook fires just before the UPDATE that renames SUB_KEY, which is when this save's own rows
  // are aside, and takes a snapshot of the holder rows then.
  Hooks().BeforeStatement(QStringLiteral("^UPDATE .*TREL_SETTINGS SET SUB_KEY"),
                          [&] { holdersMidSave = Holders(); });
  // An empty list returned from the save is taken as success.
  EXPECT_TRUE(
      SaveFormColumns(state, QStringLiteral("DEF_PROF"), {QStringLiteral("AUTHOR_ID")}, {kMain}).isEmpty());

  // While its rows were aside, this save held them as the stopped ones were held.
  EXPECT_EQ(holdersMidSave.size(), 3);
  // The three holders are B2, C3 and this save's own, so the stopped save's A1 and proxy holders
  // were gone before this save set its rows aside; only one SEARCH_COLUMNS holder for WS1 exists.
  EXPECT_EQ(holdersMidSave.filter(QStringLiteral(" SEARCH_COLUMNS WS1")).size(), 1);
  // After the save, its own holder is gone as well.
  EXPECT_EQ(Holders(), (QStringList{"B2 SEARCH_FORMS WS1", "C3 SEARCH_FORMS WS2"}));
  // The A1 NEW and OLD rows are gone, the other form's row is untouched, and DEF_PROF now holds
  // only AUTHOR_ID.
  EXPECT_EQ(Subscriptions(), (QStringList{"SEARCH_COLUMNS DEF_PROF:AUTHOR_ID", "SEARCH_COLUMNS OTHER:DOCNAME",
                                          "SEARCH_FORMS_NEW_B2 DEF_PROF", "SEARCH_FORMS_NEW_C3 DEF_PROF"}));
  EXPECT_EQ(Rows(QStringLiteral("SELECT PROXY_TYPE FROM DOCSADM.TREL_PROXY")), QStringList{"2"});
}

// The name function gives each instance a readable suffix in the test output.
INSTANTIATE_TEST_SUITE_P(Engines, StoppedSaveTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
