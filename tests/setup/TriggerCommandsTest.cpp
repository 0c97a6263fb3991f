// "Re-install Triggers" and "Toggle Trigger" as the trigger status probe reads the outcome.
#include "CommandFixture.h"
#include "common/library/LibraryCache.h"
#include "common/sql/TableProbes.h"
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

INSTANTIATE_TEST_SUITE_P(Engines, TriggerCommands,
                         ::testing::Values(EngineCase{"SqlServer", Engine::SqlServer, 1},
                                           EngineCase{"Sybase", Engine::SqlServer, 6},
                                           EngineCase{"Oracle", Engine::Oracle, 2}),
                         EngineCaseName);

}  // namespace
