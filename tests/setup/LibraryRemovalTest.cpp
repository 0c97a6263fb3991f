// "Remove a Library", "Remove Rules and Settings" and "Create Folder_Item Indexes".
#include "CommandFixture.h"
#include "common/SettingsStore.h"
#include "common/library/LibraryCache.h"
#include "common/rules/RuleIndexes.h"
#include "common/rules/RuleLoader.h"
#include "common/sql/IndexProbe.h"
#include "common/sql/TableProbes.h"
#include "setup/FolderItemIndexes.h"
#include "setup/LibraryRemoval.h"
#include "setup/RulesRemoval.h"
#include "setup/TriggerTexts.h"

using namespace amb;
using namespace amb::test;

namespace {

// Tests three library commands: removing the program's additions from a library, removing its
// rules and settings, and building the FOLDER_ITEM indexes. Each test drives the command handler
// against simulated libraries. Dialog answers are queued with dialogs.Expect before each command,
// in the order its boxes will appear. The LibraryRemoval fixture installs the main library before
// every test, marks it as set up in the settings store, and stores one program row and one row
// under another master key, so that a test can tell what a removal keeps. FolderItemIndexes starts
// its own libraries in each test and reads index names straight from the SQLite catalogue.
const QString kOther = QStringLiteral("OTHERLIB");

class LibraryRemoval : public CommandFixture, public ::testing::WithParamInterface<EngineCase> {
 protected:
  void SetUp() override {
    StartLibraries({{kMain, GetParam().Db}}, GetParam().VendorCode);
    Install(kMain);
    // "-1" marks MAINLIB as set up; a full removal must clear it, while a removal the database
    // refuses must leave it.
    settings.SaveSetting(kProductName, QStringLiteral("Setup_Libraries"), kMain, QStringLiteral("-1"));
    // A row under the program's master key, which removing rules must delete.
    Exec(kMain,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL) "
                        "VALUES ('AMBRELLIS', 'RULE_VALUES', 'RULE_NAME', 'Clients')"));
    // A row under another master key, which removing rules must keep (checked after the rules
    // removal, where only TRELMONITOR is left).
    Exec(kMain,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL) "
                        "VALUES ('TRELMONITOR', 'LOGIN', 'USER', 'monitor')"));
  }
  // Returns, as text, the DOCSTABLE rows for the table plus the DOCSCOLUMN rows naming it. For
  // example, one table entry and five column entries give "6". The outer SELECT over APPS with
  // SYSTEM_ID = 1 only provides a single row to carry the sum. "0" means the data dictionary no
  // longer knows the table.
  QString Dictionary(const QString& table) {
    return Scalar(
        kMain,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM DOCSADM.DOCSTABLE WHERE TABLE_NAME = '%1') + "
                       "(SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = '%1') FROM DOCSADM.APPS "
                       "WHERE SYSTEM_ID = 1")
            .arg(table));
  }
  // The stored rule names a custom column, and the index it needs is made as a save makes it.
  void StoreRuleNamingACustomColumn() {
    // The rule lines from before the insert let MatchRuleIndexes compare the former rules with the
    // stored ones; an unreadable set counts as empty.
    const QStringList former = ReadRuleRowLines(state).value_or(QStringList());
    Exec(kMain,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL) "
                        "VALUES ('AMBRELLIS', 'RULE_TEMPLATE', 'RULE_NAME', 'CUSTOM %\\% %CUSTOM1%')"));
    // This matching, which a save also does, must leave exactly the CUSTOM1 index, so the default
    // rule's index is gone by now.
    ASSERT_TRUE(MatchRuleIndexes(state, former));
    ASSERT_EQ(RuleIndexes(), QStringList{RuleIndexName({QStringLiteral("CUSTOM1")})});
  }
  // ESCAPE '!' makes both underscores literal. Without it, LIKE's "_" matches any one character,
  // and PROFILE_TREL01 would be counted as a rule index because its '0' fills the last "_".
  QStringList RuleIndexes() {
    QStringList names;
    for (const auto& row : Rows(QStringLiteral("SELECT name FROM DOCSADM.sqlite_master WHERE type = 'index' "
                                               "AND name LIKE 'PROFILE!_TREL!_%' ESCAPE '!'")))
      names << row[0];
    return names;
  }
  // The Yes answers the confirmation and the Ok closes the report box, in that order.
  void Remove() {
    dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisRemove_Click(state);
  }
};

TEST_P(LibraryRemoval, TriggersAndQueueGoRulesStayAndProfilesStillSave) {
  // ACTIVITYLOG_TREL01 as an earlier set-up left it: the removal takes it too.
  Exec(kMain,
       QStringLiteral("CREATE INDEX DOCSADM.ACTIVITYLOG_TREL01 ON ACTIVITYLOG (DOCNUMBER, ACTIVITY_TYPE)"));
  // The indexes set-up makes on the platform's own tables. Each must exist before the removal and
  // be gone after it.
  const QStringList platformIndexes{
      QStringLiteral("ACTIVITYLOG_TREL01"), QStringLiteral("ACTIVITYLOG_TREL02"),
      QStringLiteral("ROOT_OBJECT_TREL01"), QStringLiteral("PROFILE_TREL01"),
      QStringLiteral("PROFILE_TREL02"),     QStringLiteral("PROFILE_TREL03"),
      QStringLiteral("PROFILE_TREL04"),     QStringLiteral("FOLDER_ITEM_TREL03"),
      QStringLiteral("FOLDER_ITEM_TREL04")};
  for (const QString& index : platformIndexes)
    ASSERT_EQ(IndexPresent(state, index), true) << index.toStdString();
  ASSERT_EQ(IndexPresent(state, QStringLiteral("NEEDS_FOLDERING_DOCUMENT")), true);
  // Storing a custom rule means the removal must also drop a rule index that differs from the
  // default rule's.
  StoreRuleNamingACustomColumn();
  Remove();
  // Exactly two boxes appear: the confirmation and the closing report.
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Continue removing Ambrellis table and trigger in library MAINLIB?"));
  EXPECT_EQ(dialogs.boxes[1].text,
            QStringLiteral(
                "The Ambrellis Ruruvidodav For OpenText eDOCS table and trigger in library MAINLIB were "
                "successfully removed\r\n\r\nNOTE: YOU MUST REFRESH YOUR FUSION CACHES FOR THESE CHANGES TO "
                "TAKE EFFECT"));
  EXPECT_EQ(CheckTriggerStatus(state, kProfileTrigger), -1);
  EXPECT_EQ(CheckTriggerStatus(state, kFolderItemTrigger), -1);
  EXPECT_FALSE(CheckForTable(state, QStringLiteral("NEEDS_FOLDERING")));
  EXPECT_FALSE(CheckForTable(state, QStringLiteral("TREL_PROXY")));
  EXPECT_FALSE(CheckForTable(state, QStringLiteral("TREL_FOLDER_LOCK")));
  EXPECT_FALSE(CheckForTable(state, QStringLiteral("TREL_ORDER_CHECK")));
  for (const QString& index : platformIndexes)
    EXPECT_EQ(IndexPresent(state, index), false) << index.toStdString();
  EXPECT_EQ(RuleIndexes(), QStringList{});
  // The queue table's indexes go with it.
  EXPECT_EQ(IndexPresent(state, QStringLiteral("NEEDS_FOLDERING_DOCUMENT")), false);
  EXPECT_EQ(Dictionary(QStringLiteral("NEEDS_FOLDERING")), QStringLiteral("0"));
  EXPECT_EQ(Dictionary(QStringLiteral("TREL_PROXY")), QStringLiteral("0"));
  // TREL_SUBSCRIPTION stays in the dictionary, so the removal deletes dictionary entries only for
  // the tables it drops.
  EXPECT_NE(Dictionary(QStringLiteral("TREL_SUBSCRIPTION")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS")), QStringLiteral("3"));

  // The queue is known to be gone; the settings table, which stays, is still known.
  EXPECT_FALSE(state.Library.QueueTableExists);
  EXPECT_TRUE(state.Library.SettingsTableExists);
  // The library cache keeps its flags as text: "-1" for present and "0" for absent.
  EXPECT_EQ((*CacheEntryNamed(state, kMain))[cache::QueueTable], QStringLiteral("0"));
  EXPECT_EQ((*CacheEntryNamed(state, kMain))[cache::SettingsTable], QStringLiteral("-1"));
  // The default of true makes an untouched menu entry fail the check, so the removal must actively
  // disable both entries.
  EXPECT_FALSE(ui.menuEnabled.value(QStringLiteral("MNAmbrellisAddAllDocs"), true));
  EXPECT_FALSE(ui.menuEnabled.value(QStringLiteral("MNAmbrellisAddQueryDocuments"), true));
  EXPECT_EQ(
      settings.GetSetting(kProductName, QStringLiteral("Setup_Libraries"), kMain, QStringLiteral("none")),
      QStringLiteral("none"));
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));

  // No trigger is left to fail a user's save.
  NewDocument(QStringLiteral("After the removal"));
}

// Rules an earlier version stored, whose save never matched the indexes: the default rule's indexes,
// which set-up made, are still there, and the removal takes them as the program's all the same.
TEST_P(LibraryRemoval, TheDefaultRulesIndexesGoWhereStoredRulesNeverMatchedThem) {
  // Recorded before the rule is stored, so the next assertion can show the stored rule left
  // set-up's indexes untouched.
  const QStringList made = RuleIndexes();
  ASSERT_FALSE(made.isEmpty()) << "set-up makes the default rule's indexes";
  // Inserted directly, with no call to MatchRuleIndexes, so the indexes still belong to the
  // default rule.
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL) "
                             "VALUES ('AMBRELLIS', 'RULE_TEMPLATE', 'RULE_NAME', 'CUSTOM %\\% %CUSTOM1%')"));
  ASSERT_EQ(RuleIndexes(), made);
  Remove();
  EXPECT_EQ(RuleIndexes(), QStringList{});
}

TEST_P(LibraryRemoval, ADropTheDatabaseRefusesIsReportedAndNothingIsForgotten) {
  // Only DROP TABLE statements on NEEDS_FOLDERING fail, with the database's error and the text
  // "refused".
  Hooks().FailStatement(QStringLiteral("drop table.*NEEDS_FOLDERING"), 1001, QStringLiteral("refused"));
  Remove();
  EXPECT_TRUE(dialogs.boxes[1].text.startsWith(
      QStringLiteral("The Ambrellis Ruruvidodav For OpenText eDOCS table and trigger in library MAINLIB were "
                     "not removed - Check ")));
  // Nothing is forgotten: the cached queue flag, the queue's dictionary entries and the set-up
  // setting all remain.
  EXPECT_TRUE(state.Library.QueueTableExists);
  EXPECT_NE(Dictionary(QStringLiteral("NEEDS_FOLDERING")), QStringLiteral("0"));
  EXPECT_EQ(settings.GetSetting(kProductName, QStringLiteral("Setup_Libraries"), kMain),
            QStringLiteral("-1"));
}

// A trigger the database kept still writes into the queue: no table goes under it, saves and
// filing keep working, and the next removal finishes the job.
TEST_P(LibraryRemoval, ATriggerDropTheDatabaseRefusesKeepsEveryTable) {
  // Each trigger is refused in turn. The queue table is reinstalled only when a previous pass has
  // already removed it.
  for (const QString& trigger : {kProfileTrigger, kFolderItemTrigger}) {
    SCOPED_TRACE(trigger.toStdString());
    if (!CheckForTable(state, QStringLiteral("NEEDS_FOLDERING"))) Install(kMain);
    dialogs.boxes.clear();
    // Only the drop of this pass's trigger fails; every other statement of the removal runs.
    Hooks().FailStatement(QStringLiteral("drop trigger.*") + trigger, 1001, QStringLiteral("refused"));
    Remove();
    EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("were not removed - Check ")));
    EXPECT_TRUE(CheckForTable(state, QStringLiteral("NEEDS_FOLDERING")));
    EXPECT_TRUE(CheckForTable(state, QStringLiteral("TREL_PROXY")));
    // Saving and filing a document makes the kept trigger write into the queue, which must still
    // exist under it.
    auto folder = NewFolder(QStringLiteral("Kept"));
    File(folder, NewDocument(QStringLiteral("Saved under the kept trigger")));

    dialogs.boxes.clear();
    // This second removal has no queued failure of its own and must finish the job.
    Remove();
    EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("were successfully removed")));
    EXPECT_FALSE(CheckForTable(state, QStringLiteral("NEEDS_FOLDERING")));
    File(folder, NewDocument(QStringLiteral("Saved after the removal")));
  }
}

TEST_P(LibraryRemoval, TheProxyTableStaysBesideASecuringTable) {
  // Both the table and the state flag are set, so the removal sees a securing table beside the
  // proxy.
  Exec(kMain, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_SECURING (SID INTEGER)"));
  state.Library.SecuringTableExists = true;
  Remove();
  EXPECT_TRUE(CheckForTable(state, QStringLiteral("TREL_PROXY")));
  EXPECT_NE(Dictionary(QStringLiteral("TREL_PROXY")), QStringLiteral("0"));
  // The absence of this log line shows a drop of the proxy table was never even tried.
  EXPECT_FALSE(Logged(QStringLiteral("Dropping existing table TREL_PROXY in MAINLIB")));
  // A second removal finds nothing left to drop and says so as a success.
  dialogs.boxes.clear();
  Remove();
  EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("were successfully removed")));
}

TEST_P(LibraryRemoval, RulesAndSettingsGoAndTheProgramCloses) {
  int unloads = 0;
  bool treeCleared = false;
  // The first callable stands in for clearing the tree. The second counts unloads and returns
  // false, which lets the close go ahead.
  RulesRemovalWindow window{[&] { treeCleared = true; },
                            [&] {
                              ++unloads;
                              return false;
                            }};
  StoreRuleNamingACustomColumn();
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisRemoveRules_Click(state, window);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text,
            QStringLiteral(
                "The Ambrellis Ruruvidodav For OpenText eDOCS rules and settings in library MAINLIB were "
                "successfully removed.\r\n\r\nI WILL NOW CLOSE THE PROGRAM."));
  EXPECT_TRUE(treeCleared);
  EXPECT_EQ(unloads, 1);
  // Only the other master key's row survives; the queue table is a different command's concern and
  // stays.
  EXPECT_EQ(Rows(QStringLiteral("SELECT MASTER_KEY FROM DOCSADM.TREL_SETTINGS")), (Table{{"TRELMONITOR"}}));
  EXPECT_TRUE(CheckForTable(state, QStringLiteral("NEEDS_FOLDERING")));
  // Only the default rule is left, with its own index.
  EXPECT_EQ(RuleIndexes(), RuleIndexNames(state));
  EXPECT_FALSE(RuleIndexes().contains(RuleIndexName({QStringLiteral("CUSTOM1")})));

  // A close the main window refuses (a run was asked to stop): the program goes on and says so again.
  window.Unload = [] { return true; };
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisRemoveRules_Click(state, window);
  // The five boxes are the two from the first removal plus the three from this one.
  EXPECT_EQ(dialogs.boxes.size(), 5u);
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));

  // A delete the database refuses is not reported as done, and the program stays.
  Exec(kMain, QStringLiteral("DROP TABLE DOCSADM.TREL_SETTINGS"));
  unloads = 0;
  // The condition is never true, and the counter shows whether unload was called at all. It stays
  // 0, so a failure does not close the program.
  window.Unload = [&] { return ++unloads == 0; };
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisRemoveRules_Click(state, window);
  EXPECT_TRUE(dialogs.boxes.back().text.contains(QStringLiteral("were not removed")));
  EXPECT_EQ(unloads, 0);
}

// The Sybase case runs on the SQL Server engine and differs only in the vendor code given to
// StartLibraries.
INSTANTIATE_TEST_SUITE_P(Engines, LibraryRemoval,
                         ::testing::Values(EngineCase{"SqlServer", Engine::SqlServer, 1},
                                           EngineCase{"Sybase", Engine::SqlServer, 6},
                                           EngineCase{"Oracle", Engine::Oracle, 2}),
                         EngineCaseName);

class FolderItemIndexes : public CommandFixture {
 protected:
  // Returns the sorted names of the indexes in library lib that start with FOLDER_ITEM_TREL0.
  QStringList Indexes(const QString& lib) {
    QStringList names;
    for (const auto& row :
         Rows(QStringLiteral("SELECT name FROM DOCSADM.sqlite_master WHERE type = 'index' AND name "
                             "LIKE 'FOLDER_ITEM_TREL0%' ORDER BY name"),
              lib))
      names << row[0];
    return names;
  }
};

TEST_F(FolderItemIndexes, BothIndexesAreMadeAgainEachTime) {
  StartLibraries({{kMain, Engine::SqlServer}});
  // The command runs twice, and the second run must leave the same two indexes as the first.
  for (int run = 0; run < 2; ++run) {
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisCreateIndexes_Click(state);
    EXPECT_EQ(dialogs.boxes.back().text,
              QStringLiteral("Finished processing indexes - check log file for details"));
    EXPECT_EQ(Indexes(kMain),
              (QStringList{QStringLiteral("FOLDER_ITEM_TREL01"), QStringLiteral("FOLDER_ITEM_TREL02")}));
  }
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
}

TEST_F(FolderItemIndexes, RefusedOnOracleBeforeOrAfterTheChoice) {
  StartLibraries({{kMain, Engine::SqlServer}, {kOther, Engine::Oracle}});
  const QString oracle =
      QStringLiteral("This function is not available for an Oracle database - cannot continue");
  // The library is chosen but not connected. The refusal must come before the switch, so the
  // session stays on MAINLIB and neither library gains an index.
  Choose(kOther);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisCreateIndexes_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text, oracle);
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);
  EXPECT_TRUE(Indexes(kOther).isEmpty());
  EXPECT_TRUE(Indexes(kMain).isEmpty());

  // Once connected to the Oracle library, the command is refused again, now after the choice.
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisCreateIndexes_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text, oracle);
  EXPECT_TRUE(Indexes(kOther).isEmpty());
  ASSERT_TRUE(ConnectLibrary(state, kMain));
}

TEST_F(FolderItemIndexes, RefusedWithoutBothFolderRights) {
  // The configuration hook sets User.CreateFolder to False before the session starts, so the user
  // lacks one of the folder rights.
  StartLibraries({{kMain, Engine::SqlServer}}, 0, [](dmsim::SessionConfig& config) {
    for (auto& property : config.Libraries[0].UserProperties)
      if (property.first == QLatin1String("User.CreateFolder")) property.second = QStringLiteral("False");
  });
  Choose(kMain);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisCreateIndexes_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral("Error: DMADMIN does not have rights to manage folders in library MAINLIB"));
  EXPECT_TRUE(Indexes(kMain).isEmpty());
}

}  // namespace
