// "Setup a Library": choice, question, the PEOPLE repair, the set-up and the closing steps.
#include "SetupFixture.h"
#include "common/SettingsStore.h"
#include "common/sql/TableProbes.h"
#include "setup/LibrarySetup.h"

using namespace amb;
using namespace amb::test;

namespace {

// Second library name, used only by the two-library cases so the chooser has a real choice and a
// set-up can be told apart from the library that stays connected.
const QString kOther = QStringLiteral("OTHERLIB");

// Fixture for the set-up command: Start builds and connects the libraries, Run invokes the menu
// command once, and PrimaryLib and SetupMark read back the two traces a set-up leaves in each
// library.
class LibrarySetup : public SetupFixture {
 protected:
  // Gives every case the same starting point, so a test can tell what the set-up changed and what
  // it put back: MAINLIB connected, verbose logging off, status "Ready", and JSMITH with no
  // primary library in each library.
  void Start(bool twoLibraries) {
    std::vector<std::pair<QString, Engine>> libraries = {{kMain, Engine::SqlServer}};
    if (twoLibraries) libraries.emplace_back(kOther, Engine::SqlServer);
    StartSession(libraries);
    // Hooks and state share one clock; each call returns base_ advanced by ticks_ seconds and then
    // increments ticks_, so successive timestamps in a run are distinct and ascending.
    Hooks().Clock = state.Clock = [this] { return base_.addSecs(ticks_++); };
    state.Program.AppTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");
    ASSERT_TRUE(ConnectLibrary(state, kMain));
    library = state.Session.LibsObject->Item(1);
    // Verbose logging starts off; the first test checks it is 0 again after a run that logged in
    // full.
    ui.checks[QStringLiteral("CheckLogMethod")] = 0;
    ui.SetStatusText(QStringLiteral("Ready"));
    // A NULL PRIMARY_LIB reads back as an empty string, so a later "0" shows that the PEOPLE
    // repair ran in this library.
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.PEOPLE SET PRIMARY_LIB = NULL WHERE USER_ID = 'JSMITH'"));
    if (twoLibraries)
      Exec(kOther, QStringLiteral("UPDATE DOCSADM.PEOPLE SET PRIMARY_LIB = NULL WHERE USER_ID = 'JSMITH'"));
  }

  // The callback appends every busy on/off switch to busy, so tests can check the switches are
  // balanced, e.g. {true, false} for one run.
  void Run() {
    MNAmbrellisSetup_Click(state, [this](bool on) { busy << on; });
  }

  QString PrimaryLib(const QString& lib) {
    return Scalar(lib, QStringLiteral("SELECT PRIMARY_LIB FROM DOCSADM.PEOPLE WHERE USER_ID = 'JSMITH'"));
  }
  // Returns "none" when the library was never marked; a completed set-up stores "-1", and a failed
  // or cancelled one leaves the default.
  QString SetupMark(const QString& lib) {
    return settings.GetSetting(kProductName, QStringLiteral("Setup_Libraries"), lib, QStringLiteral("none"));
  }

  QList<bool> busy;
};

TEST_F(LibrarySetup, SetsUpTheLibraryAndPutsEverythingBack) {
  Start(false);
  // Scripted answers are consumed in order, one per box shown.
  dialogs.Expect(BoxAnswer::Yes);  // continue
  dialogs.Expect(BoxAnswer::No);   // new profiles only
  dialogs.Expect(BoxAnswer::Ok);
  Run();

  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Continue setting up Ambrellis in library MAINLIB?"));
  EXPECT_EQ(dialogs.boxes[0].buttons, BoxButtons::YesNo);
  const QString message = QStringLiteral(
      "Setup complete for MAINLIB\r\n\r\nNOTE: YOU MUST REFRESH YOUR FUSION CACHES FOR THESE CHANGES TO TAKE "
      "EFFECT");
  EXPECT_EQ(dialogs.boxes[2].text, message);
  EXPECT_EQ(dialogs.boxes[2].icon, BoxIcon::Information);
  EXPECT_TRUE(ui.statusHistory.contains(message));

  // The repair gives JSMITH the value "0" in the library that was set up.
  EXPECT_EQ(PrimaryLib(kMain), QStringLiteral("0"));
  EXPECT_TRUE(CheckForTable(state, QStringLiteral("NEEDS_FOLDERING")));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTrelStatus")], QStringLiteral("Ambrellis Installed"));
  EXPECT_TRUE(ui.menuVisible.value(QStringLiteral("MNAmbrellisToggleTrigger")));
  EXPECT_EQ(ui.texts[QStringLiteral("MNAmbrellisToggleTrigger")], QStringLiteral("Disable Triggers"));
  EXPECT_EQ(SetupMark(kMain), QStringLiteral("-1"));

  // Logged in full although verbose logging was off; the option and the status line are put back.
  EXPECT_TRUE(Logged(QStringLiteral("Creating new table NEEDS_FOLDERING in library MAINLIB")));
  EXPECT_TRUE(Logged(EqualsLine()));
  EXPECT_EQ(ui.checks[QStringLiteral("CheckLogMethod")], 0);
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
  // One switch on and one off for the whole run, although it showed three boxes.
  EXPECT_EQ(busy, (QList<bool>{true, false}));
}

// A set-up that made the queue table but not its triggers queued nothing saved meanwhile: the next
// set-up keeps the table, builds the triggers and tells the administrator to feed the queue.
TEST_F(LibrarySetup, ARerunBuildsMissingTriggersAndTellsToFeedTheQueue) {
  Start(false);
  // Error 1234 on the profile trigger statement lets the first run create NEEDS_FOLDERING without
  // its trigger; that run then shows an extra box and ends in failure.
  Hooks().FailStatement(QStringLiteral("^CREATE OR ALTER TRIGGER DOCSADM\\.PROFILE_NEEDS"), 1234,
                        QStringLiteral("refused"));
  dialogs.Expect(BoxAnswer::Yes);  // continue
  dialogs.Expect(BoxAnswer::No);   // new profiles only
  dialogs.Expect(BoxAnswer::Ok);   // no profile trigger
  dialogs.Expect(BoxAnswer::Ok);
  Run();
  EXPECT_TRUE(dialogs.boxes.back().text.contains(QStringLiteral("Setup did not complete successfully")));
  // A document saved while the trigger is missing reaches no queue row, which is why the rerun's
  // box tells the administrator to feed the queue by hand.
  NewDocument(QStringLiteral("Saved between the set-ups"));
  EXPECT_TRUE(QueueRows().empty());

  dialogs.boxes.clear();
  dialogs.Expect(BoxAnswer::Yes);  // continue
  dialogs.Expect(BoxAnswer::No);   // keep the queue table
  dialogs.Expect(BoxAnswer::No);   // new profiles only
  dialogs.Expect(BoxAnswer::Ok);
  Run();
  // The rerun shows four boxes because the existing table brings one more question; only the
  // closing box carries the feed-the-queue note.
  ASSERT_EQ(dialogs.boxes.size(), 4u);
  EXPECT_EQ(
      dialogs.boxes[3].text,
      QStringLiteral("Setup complete for MAINLIB\r\n\r\nNOTE: YOU MUST REFRESH YOUR FUSION CACHES FOR THESE "
                     "CHANGES TO TAKE EFFECT\r\n\r\nThe NEEDS_FOLDERING table had no triggers: documents "
                     "saved before this set-up were not queued. Add them with \"Add All documents to "
                     "queue\" or \"Add Query documents to queue\"."));
  // With the trigger built, a new document queues itself: one row whose first column is that
  // document's number.
  const auto queued = NewDocument(QStringLiteral("Saved after the set-up"));
  EXPECT_EQ(QueueRows().size(), 1u);
  EXPECT_EQ(QueueRows()[0][0], QString::number(queued->Number()));
}

TEST_F(LibrarySetup, ChosenLibraryIsSetUpAndTheFirstOneConnectedAgain) {
  Start(true);
  // The chooser returns OTHERLIB, so the set-up runs there, and MAINLIB has to be connected again
  // afterwards.
  sim->Session()->LibraryChooser = [](const QStringList&) { return kOther; };
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  Run();
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Continue setting up Ambrellis in library OTHERLIB?"));
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);
  EXPECT_EQ(PrimaryLib(kOther), QStringLiteral("0"));
  // MAINLIB's PEOPLE row was never touched: still NULL, read as an empty string.
  EXPECT_EQ(PrimaryLib(kMain), QString());
  // Asked in OTHERLIB's own catalogue, because CheckForTable asks the connected library, which is
  // MAINLIB again.
  EXPECT_EQ(Scalar(kOther, QStringLiteral(
                               "SELECT COUNT(*) FROM DOCSADM.sqlite_master WHERE name = 'NEEDS_FOLDERING'")),
            QStringLiteral("1"));
  EXPECT_FALSE(CheckForTable(state, QStringLiteral("NEEDS_FOLDERING")));
  EXPECT_EQ(SetupMark(kOther), QStringLiteral("-1"));
  EXPECT_EQ(SetupMark(kMain), QStringLiteral("none"));
  // Connecting the first library again shows its own state.
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTrelStatus")], QString());
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
}

TEST_F(LibrarySetup, AnswerNoOrCancelledChoiceChangesNothing) {
  Start(true);
  // An empty name from the chooser is a cancelled choice: only the "Selection canceled" box, and
  // the run stops there.
  sim->Session()->LibraryChooser = [](const QStringList&) { return QString(); };
  dialogs.Expect(BoxAnswer::Ok);  // "Selection canceled"
  Run();
  // The second run picks the first listed name, and the No to the continue question stops it
  // before any change.
  sim->Session()->LibraryChooser = [](const QStringList& names) { return names.value(0); };
  dialogs.Expect(BoxAnswer::No);
  Run();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Selection canceled"));
  EXPECT_EQ(PrimaryLib(kMain), QString());
  EXPECT_FALSE(CheckForTable(state, QStringLiteral("NEEDS_FOLDERING")));
  EXPECT_EQ(SetupMark(kMain), QStringLiteral("none"));
  EXPECT_EQ(ui.checks[QStringLiteral("CheckLogMethod")], 0);
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
  // Each run switches busy on and off, the cancelled one too, so two pairs are recorded.
  EXPECT_EQ(busy, (QList<bool>{true, false, true, false}));
}

TEST_F(LibrarySetup, FailedSetUpIsReportedAndNotRemembered) {
  Start(false);
  // The injected failure ends the run after the continue question, so the error box is the second
  // and last box.
  Hooks().FailNextKey(0, 1000);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  Run();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text,
            QStringLiteral("Ambrellis Ruruvidodav For OpenText eDOCS Setup did not complete "
                           "successfully for MAINLIB - Check %1 for any errors.")
                .arg(state.Program.CurrentLogFile));
  // The PEOPLE repair had already written "0" before the failure, yet the library is neither
  // marked as set up nor shown as installed.
  EXPECT_EQ(PrimaryLib(kMain), QStringLiteral("0"));
  EXPECT_EQ(SetupMark(kMain), QStringLiteral("none"));
  EXPECT_NE(ui.texts[QStringLiteral("LabelTrelStatus")], QStringLiteral("Ambrellis Installed"));
}

TEST_F(LibrarySetup, WithoutALibraryOnlyTheBox) {
  Start(false);
  // Without a library object only one critical box appears: busy is never switched and no
  // statement is issued, as StatementsSince from the mark shows.
  state.Session.LibraryObject.reset();
  const size_t mark = StatementMark();
  dialogs.Expect(BoxAnswer::Ok);
  Run();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Library object not set - cannot continue"));
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Critical);
  EXPECT_TRUE(busy.isEmpty());
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
}

}  // namespace
