// "Re-install Triggers" and "Toggle Trigger" as the trigger status probe reads the outcome.
#include "CommandFixture.h"
#include "common/library/LibraryCache.h"
#include "common/sql/TableProbes.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"
#include "setup/TriggerCommands.h"
#include "setup/TriggerTexts.h"

using namespace amb;
using namespace amb::test;

namespace {

class TriggerCommands : public CommandFixture, public ::testing::WithParamInterface<EngineCase> {
 protected:
  void SetUp() override {
    StartLibraries({{kMain, GetParam().Db}}, GetParam().VendorCode);
    Install(kMain);
  }
  // Profile and folder-item trigger: 0 enabled, 1 disabled, -1 missing.
  std::pair<int, int> Status() {
    return {CheckTriggerStatus(state, kProfileTrigger), CheckTriggerStatus(state, kFolderItemTrigger)};
  }
  QString CachedStatus() {
    return CacheEntryNamed(state, kMain) ? (*CacheEntryNamed(state, kMain))[cache::TriggerStatus] : QString();
  }
  void Toggle(BoxAnswer answer = BoxAnswer::Yes) {
    dialogs.Expect(answer);
    if (answer == BoxAnswer::Yes) dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisToggleTrigger_Click(state);
  }
};

TEST_P(TriggerCommands, ToggleSwitchesBothTriggersToTheStateAskedFor) {
  Toggle();
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Are you sure you want to disable the Ambrellis triggers?"));
  EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("Triggers toggled"));
  EXPECT_EQ(Status(), std::make_pair(1, 1));
  EXPECT_EQ(CachedStatus(), QStringLiteral("1"));
  EXPECT_EQ(ui.texts[QStringLiteral("MNAmbrellisToggleTrigger")], QStringLiteral("Enable Triggers"));
  // Disabled triggers queue nothing.
  NewDocument(QStringLiteral("Quiet"));
  EXPECT_TRUE(QueueRows().empty());

  // Profile trigger enabled, folder-item trigger disabled: "disable" leaves both disabled.
  Exec(kMain, QStringLiteral(
                  "UPDATE DOCSADM.DMSIM_TRIGGERS SET ENABLED = 1 WHERE NAME = 'PROFILE_NEEDS_FOLDERING'"));
  dialogs.boxes.clear();
  Toggle();
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Are you sure you want to disable the Ambrellis triggers?"));
  EXPECT_EQ(Status(), std::make_pair(1, 1));

  dialogs.boxes.clear();
  Toggle();
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Are you sure you want to enable the Ambrellis triggers?"));
  EXPECT_EQ(Status(), std::make_pair(0, 0));
  EXPECT_EQ(CachedStatus(), QStringLiteral("0"));
  NewDocument(QStringLiteral("Heard"));
  EXPECT_EQ(QueueRows().size(), 1u);

  // No: nothing is switched.
  Toggle(BoxAnswer::No);
  EXPECT_EQ(Status(), std::make_pair(0, 0));
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
}

TEST_P(TriggerCommands, ASwitchTheDatabaseRefusesIsReportedAsAFailure) {
  Hooks().FailStatement(QStringLiteral("^ALTER.*FOLDER_ITEM.*DISABLE"), 1001, QStringLiteral("refused"));
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisToggleTrigger_Click(state);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[1].text.startsWith(
      QStringLiteral("Error: Unable to disable the Ambrellis triggers in library MAINLIB")))
      << dialogs.boxes[1].text.toStdString();
  EXPECT_EQ(dialogs.boxes[1].icon, BoxIcon::Exclamation);
  // The profile trigger is switched last: both stay as they were, and the next toggle asks the same.
  EXPECT_EQ(Status(), std::make_pair(0, 0));
  dialogs.boxes.clear();
  Toggle();
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Are you sure you want to disable the Ambrellis triggers?"));
  EXPECT_EQ(Status(), std::make_pair(1, 1));
}

// A status probe that fails is no sign of a missing trigger: the toggle says it failed, and a
// failed first probe asks nothing and switches nothing.
TEST_P(TriggerCommands, AFailedStatusProbeIsReportedAsAFailure) {
  struct Case {
    const char* Name;
    const char* Trigger;
    bool Asked;
    std::pair<int, int> After;
  };
  const Case cases[] = {{"profile trigger", "PROFILE_NEEDS_FOLDERING", false, {0, 0}},
                        {"folder-item trigger", "FOLDER_ITEM_NEEDS_FOLDERING", true, {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.DMSIM_TRIGGERS SET ENABLED = 1"));
    dialogs.boxes.clear();
    Hooks().FailStatement(QStringLiteral("^SELECT .*") + QLatin1String(c.Trigger), 1001,
                          QStringLiteral("refused"));
    if (c.Asked) dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisToggleTrigger_Click(state);
    ASSERT_EQ(dialogs.boxes.size(), c.Asked ? 2u : 1u);
    EXPECT_TRUE(
        dialogs.boxes.back().text.startsWith(QStringLiteral("Error: Unable to ")) &&
        dialogs.boxes.back().text.contains(QStringLiteral(" the Ambrellis triggers in library MAINLIB")))
        << dialogs.boxes.back().text.toStdString();
    EXPECT_EQ(Status(), c.After);
  }
}

TEST_P(TriggerCommands, ReInstallLeavesTheFolderItemTriggerAsAsked) {
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.DMSIM_TRIGGERS SET ENABLED = 0"));
  dialogs.Expect(BoxAnswer::Yes);  // continue
  dialogs.Expect(BoxAnswer::No);   // new profiles only
  dialogs.Expect(BoxAnswer::Yes);  // disable the folder-item trigger
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisReInstallTriggers_Click(state);
  const QString success = QStringLiteral("Ambrellis successfully re-installed the trigger for MAINLIB");
  ASSERT_EQ(dialogs.boxes.size(), 4u);
  EXPECT_EQ(dialogs.boxes[2].text,
            success + QStringLiteral(" - do you want me to disable the trigger on the FOLDER_ITEM table?"));
  EXPECT_EQ(dialogs.boxes[3].text, success);
  EXPECT_EQ(Status(), std::make_pair(0, 1));
  EXPECT_EQ(CachedStatus(), QStringLiteral("0"));

  // A disable the database refuses is not reported as done.
  dialogs.boxes.clear();
  Hooks().FailStatement(QStringLiteral("^ALTER.*DISABLE"), 1001, QStringLiteral("refused"));
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::No);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisReInstallTriggers_Click(state);
  EXPECT_TRUE(dialogs.boxes[3].text.startsWith(
      success + QStringLiteral(", but the trigger on the FOLDER_ITEM table could NOT be disabled")));
  EXPECT_EQ(Status(), std::make_pair(0, 0));

  // No at the first question touches nothing; verbose logging, ticked for the command, is put back
  // as the user had it.
  ui.checks[QStringLiteral("CheckLogMethod")] = 0;
  dialogs.Expect(BoxAnswer::No);
  MNAmbrellisReInstallTriggers_Click(state);
  EXPECT_EQ(Status(), std::make_pair(0, 0));
  EXPECT_EQ(ui.checks[QStringLiteral("CheckLogMethod")], 0);
}

// A replace the engine refuses leaves the trigger that was there: a transient refusal (a deadlock, a
// lost connection) keeps it working, and a document saved afterwards is queued; a trigger that no
// longer compiles (its queue column renamed meanwhile) is taken out, so that saves do not fail on it.
// Either way the re-install is reported as failed.
TEST_P(TriggerCommands, AFailedReplaceKeepsAWorkingTriggerAndDropsOnlyABrokenOne) {
  const bool oracle = GetParam().Db == Engine::Oracle;
  struct Case {
    const char* Name;
    int Number;  // the engine's error; 0: the replace runs and does not compile
    const char* Text;
  };
  const Case cases[] = {
      {"deadlock", oracle ? 60 : 1205,
       oracle ? "ORA-00060: deadlock detected while waiting for resource"
              : "Transaction (Process ID 57) was deadlocked on lock resources with another process and has "
                "been chosen as the deadlock victim. Rerun the transaction."},
      {"lost connection", oracle ? 3113 : 10054,
       oracle ? "ORA-03113: end-of-file on communication channel"
              : "TCP Provider: An existing connection was forcibly closed by the remote host."},
      {"no longer compiles", 0, ""}};
  const QString create = QStringLiteral("^CREATE (OR REPLACE |OR ALTER )?TRIGGER .*PROFILE_NEEDS_FOLDERING");
  const auto renameQueueColumn = [this](const char* from, const char* to) {
    Exec(kMain, QStringLiteral("ALTER TABLE DOCSADM.NEEDS_FOLDERING RENAME COLUMN %1 TO %2")
                    .arg(QLatin1String(from), QLatin1String(to)));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool breaks = c.Number == 0;
    // SQL Server refuses a trigger that does not compile and keeps the one in place.
    if (breaks && !oracle) continue;
    dialogs.boxes.clear();
    if (breaks)
      Hooks().BeforeStatement(create, [&] { renameQueueColumn("DOCSTATUS", "DOC_STATE"); });
    else
      Hooks().FailStatement(create, c.Number, QLatin1String(c.Text));
    dialogs.Expect(BoxAnswer::Yes);  // continue
    dialogs.Expect(BoxAnswer::No);   // new profiles only
    dialogs.Expect(BoxAnswer::Ok);   // the profile trigger could not be made
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisReInstallTriggers_Click(state);
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_TRUE(dialogs.boxes.back().text.startsWith(
        QStringLiteral("Ambrellis did NOT successfully re-install the trigger for MAINLIB")))
        << dialogs.boxes.back().text.toStdString();
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    NewDocument(QStringLiteral("Saved after the re-install"));
    EXPECT_EQ(Status().first, breaks ? -1 : 0);
    if (breaks) renameQueueColumn("DOC_STATE", "DOCSTATUS");
    EXPECT_EQ(QueueRows().size(), breaks ? 0u : 1u);
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMain), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, TriggerCommands,
                         ::testing::Values(EngineCase{"SqlServer", Engine::SqlServer, 1},
                                           EngineCase{"Sybase", Engine::SqlServer, 6},
                                           EngineCase{"Oracle", Engine::Oracle, 2}),
                         EngineCaseName);

}  // namespace
