// Two stations save the same item of an administration window at once: the other station's whole
// save runs on its own connection just before this station's rows take the live rows' place. Each
// save sets aside only its own rows, so the item is left with the rows of the save that came last,
// and nothing stays aside.
#include <gtest/gtest.h>

#include "AdminFixture.h"
#include "admin/ProxyUsers.h"
#include "admin/SubscriptionColumns.h"
#include "admin/SubscriptionForms.h"

using namespace amb;
using namespace amb::test;

namespace {

class TwoSavesOfOneItem : public AdminFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  // The second state runs as station WS2 but shares this fixture's UI, settings and dialogs, so
  // any box either save shows lands in one record.
  void SetUp() override {
    Start({{kMain, {}}}, GetParam());
    other.Ui = &ui;
    other.Settings = &settings;
    other.Dialog = &dialogs;
    other.Program.MachineName = QStringLiteral("WS2");
    LogOn(other);
    ASSERT_TRUE(ConnectLibrary(other, kMain));
  }
  // Every row the query gives, its columns joined by blanks.
  QStringList Rows(const QString& query) {
    QStringList lines;
    for (const auto& r : Query(kMain, query).Values) lines << QStringList(r.begin(), r.end()).join(u' ');
    return lines;
  }
  // A null INT_VAL reads as "-", so a columns row looks like "SEARCH_COLUMNS - DEF_PROF:DOCNAME".
  QStringList SubscriptionRows() {
    return Rows(
        QStringLiteral("SELECT SUB_KEY, IFNULL(INT_VAL, '-'), CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                       "WHERE SECTION_KEY = 'SUBSCRIPTION' ORDER BY SUB_KEY, CHAR_VAL"));
  }
  void Subscription(const QString& subKey, const QString& intVal, const QString& charVal) {
    SqlExec(kMain,
            QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, INT_VAL, "
                           "CHAR_VAL) VALUES ('AMBRELLIS', 'SUBSCRIPTION', '%1', %2, '%3')")
                .arg(subKey, intVal, charVal));
  }

  SharedState other;
};

TEST_P(TwoSavesOfOneItem, ProxyPair) {
  SqlExec(kMain, QStringLiteral("INSERT INTO DOCSADM.TREL_PROXY (PROXY_SOURCE, PROXY_TARGET, ACCESSRIGHTS, "
                                "PROXY_TYPE) VALUES (21, 22, 1, 2)"));
  ProxyUsers mine(state);
  ProxyUsers theirs(other);
  const std::vector<ProxyPair> listed = mine.Load();
  ASSERT_EQ(listed.size(), 1u);
  bool theirsSaved = false;
  // The other station's whole save, with rights 1, runs from inside this save, just before its
  // proxy rows take the live rows' place.
  Hooks().BeforeStatement(QStringLiteral("^UPDATE .*TREL_PROXY SET PROXY_TYPE"), [&] {
    ProxyPair pair = listed[0];
    pair.Rights = 1;
    theirsSaved = theirs.Save(pair, {});
  });
  ProxyPair pair = listed[0];
  pair.Rights = 2;
  // This save ends last, so rights 2 is what remains, in one row.
  EXPECT_TRUE(mine.Save(pair, {}));
  EXPECT_TRUE(theirsSaved);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Rows(QStringLiteral("SELECT PROXY_SOURCE, PROXY_TARGET, ACCESSRIGHTS, PROXY_TYPE "
                                "FROM DOCSADM.TREL_PROXY")),
            QStringList{"21 22 2 2"});
  // Loading again still lists one pair, so no rows were left aside to be listed.
  EXPECT_EQ(mine.Load().size(), 1u);
}

TEST_P(TwoSavesOfOneItem, SubscriptionPair) {
  Subscription(QStringLiteral("SEARCH_FORMS"), QStringLiteral("12"), QStringLiteral("DEF_PROF"));
  SubscriptionForms mine(state);
  SubscriptionForms theirs(other);
  const std::vector<SubscriptionPair> listed = mine.Load();
  ASSERT_EQ(listed.size(), 1u);
  bool theirsSaved = false;
  Hooks().BeforeStatement(QStringLiteral("^UPDATE .*TREL_SETTINGS SET SUB_KEY"),
                          [&] { theirsSaved = theirs.Save(listed[0], {}); });
  EXPECT_TRUE(mine.Save(listed[0], {}));
  EXPECT_TRUE(theirsSaved);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(SubscriptionRows(), QStringList{"SEARCH_FORMS 12 DEF_PROF"});
}

TEST_P(TwoSavesOfOneItem, DisplayColumns) {
  Subscription(QStringLiteral("SEARCH_COLUMNS"), QStringLiteral("NULL"), QStringLiteral("DEF_PROF:DOCNAME"));
  // The starting value is not empty, so the check below fails if the hook never ran.
  QStringList theirsFailed{QStringLiteral("not run")};
  Hooks().BeforeStatement(QStringLiteral("^UPDATE .*TREL_SETTINGS SET SUB_KEY"), [&] {
    theirsFailed = SaveFormColumns(other, QStringLiteral("DEF_PROF"), {QStringLiteral("TYPIST_ID")}, {kMain});
  });
  EXPECT_TRUE(SaveFormColumns(state, QStringLiteral("DEF_PROF"),
                              {QStringLiteral("AUTHOR_ID"), QStringLiteral("DOCNAME")}, {kMain})
                  .isEmpty());
  EXPECT_TRUE(theirsFailed.isEmpty());
  // The other station's TYPIST_ID is replaced by this save's columns, which came last.
  EXPECT_EQ(SubscriptionRows(),
            (QStringList{"SEARCH_COLUMNS - DEF_PROF:AUTHOR_ID", "SEARCH_COLUMNS - DEF_PROF:DOCNAME"}));
  QStringList saved = ReadSavedColumns(state, QStringLiteral("DEF_PROF"));
  saved.sort();
  EXPECT_EQ(saved, (QStringList{"AUTHOR_ID", "DOCNAME"}));
}

// The suite runs once on each engine, named in the test output.
INSTANTIATE_TEST_SUITE_P(Engines, TwoSavesOfOneItem, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
