#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "LockHolder.h"
#include "RunLoopFixture.h"
#include "TestMonitor.h"
#include "common/MonitorLink.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSession.h"
#include "platform/host/StationClaim.h"

using namespace amb;
using amb::test::Engine;
using amb::test::kMain;
using amb::test::kOther;

namespace {

class RunLoopTest : public test::RunLoopFixture {};

class RunLoopEngineTest : public RunLoopTest, public ::testing::WithParamInterface<Engine> {};

TEST_P(RunLoopEngineTest, ARunHandsEveryOwnRowOverAndDisposesOfItByItsResult) {
  StartLibraries({{kMain, GetParam()}, {kOther, GetParam()}});
  Connect(kMain);
  Profiles(kMain, 1, 3);
  Profiles(kMain, 4, 4, 4);  // transferred
  Profiles(kMain, 5, 5, 3);  // checked out: not fileable now
  Profiles(kMain, 6, 8);
  FolderItem(kMain, 10);
  Queue(kMain, 1);
  Queue(kMain, 2);
  Queue(kMain, 3);
  Queue(kMain, 4);
  Queue(kMain, 5);
  Queue(kMain, 6, QString());  // written before the table column existed
  Queue(kMain, 7, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  Queue(kMain, 8, QStringLiteral("PROFILE"), QStringLiteral("-1"),
        QStringLiteral("WS1"));  // left from a stop
  Queue(kMain, 10, QStringLiteral("FOLDER_ITEM"));
  Queue(kMain, 11, QStringLiteral("FOLDER_ITEM"));  // its folder item is no longer marked
  pipeline.documents[2] = {false, 0, false, 1};
  pipeline.documents[3] = {true, 3};  // its profile is not ready: counts as a failure
  Tree({kMain});

  Go();

  EXPECT_EQ(Handed(), QStringList({"folder item 10", "document 1", "document 2", "document 3", "document 6",
                                   "document 8"}));
  for (const test::HandOver& h : pipeline.calls) {
    EXPECT_EQ(h.Library, kMain);
    if (h.What == QLatin1String("document")) {
      EXPECT_EQ(h.Extra, QStringLiteral("0|empty"));
    }
  }
  EXPECT_EQ(QueueText(kMain),
            QStringList({"2:PROFILE:0::1", "3:PROFILE:0::1", "5:PROFILE:0::0", "7:PROFILE:-1:OTHERPC:0"}));

  // The window shows the run's counters, and is back as it was.
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTotal")], QStringLiteral("6"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelRead")], QStringLiteral("6"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelNF")], QStringLiteral("6"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelErrors")], QStringLiteral("1"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelAddedDocs")], QStringLiteral("6"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelAddedFolders")], QStringLiteral("0"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelDocLibrary")], QString());
  EXPECT_EQ(ui.results.size(), 6u);
  EXPECT_TRUE(ui.resultsUnsorted);
  // The caption holds the latest row's average alone, however many rows the batch had.
  EXPECT_EQ(ui.timerCaption, QStringLiteral("| .5 seconds/doc."));
  EXPECT_FALSE(ui.timerVisible);
  EXPECT_FALSE(ui.progressVisible);
  EXPECT_EQ(ui.progressValue, 0);
  // The bar went through the batch's rows one by one.
  EXPECT_EQ(ui.progressMaximum, 6);
  const qsizetype first = ui.progressHistory.indexOf(1);
  EXPECT_EQ(ui.progressHistory.mid(first, 6), QList<int>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ui.status, QStringLiteral("Waiting for user input"));
  EXPECT_EQ(ui.statusColour, (std::array<int, 3>{0, 0, 192}));
  EXPECT_TRUE(ui.controlEnabled[QStringLiteral("Button_Go")]);
  EXPECT_EQ(ui.focus, QStringLiteral("Button_Go"));
  EXPECT_FALSE(ui.busyPointer);
  EXPECT_EQ(ui.checks[QStringLiteral("CheckLogMethod")], 1);
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_FALSE(state.Rules.KeepLoadedRules);
  EXPECT_EQ(Setting(QStringLiteral("IsRunning")), QStringLiteral("0"));
  EXPECT_EQ(expanded, QList<int>{1});

  // Each document found every library's search flag as the run began.
  ASSERT_EQ(pipeline.flagsSeen.size(), 6u);
  for (const auto& seen : pipeline.flagsSeen) EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  for (int i = 1; i <= state.Session.LibsObject->Count(); ++i)
    EXPECT_FALSE(state.Session.LibsObject->Item(i)->IsSearchLibrary());

  // The queue's housekeeping stays out of the log; the batch is logged.
  const QString log = LogText();
  EXPECT_TRUE(log.contains(QStringLiteral("Locking Needs_Foldering rows to WS1 in library MAINLIB")));
  EXPECT_TRUE(log.contains(QStringLiteral("Processing 6 document(s) in MAINLIB")));
  EXPECT_TRUE(log.contains(QStringLiteral("Processing folder item System_ID #10 in library MAINLIB")));
  // Documents 2 and 3 wait for a retry.
  EXPECT_TRUE(log.contains(
      QStringLiteral("6 document(s) and 0 folder(s) added with 1 error(s) and 2 document(s) left queued.")))
      << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("Removing transfered items")));
  EXPECT_FALSE(log.contains(QStringLiteral("GROUP BY SID")));
}

TEST_P(RunLoopEngineTest, TwoWorkstationsTakeTurnsWithoutTouchingEachOthersRows) {
  StartLibraries({{kMain, GetParam()}});
  Connect(kMain);
  Profiles(kMain, 1, 6);
  for (int sid = 1; sid <= 6; ++sid) Queue(kMain, sid);
  ui.texts[QStringLiteral("TextBatchSize")] = QStringLiteral("2");
  Tree({kMain});
  // While this station works on its first document, another one takes and holds a batch.
  pipeline.during = [&](SharedState&, int number) {
    if (number != 1) return;
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, LOCKED_BY = 'OTHERPC' "
                               "WHERE SID IN (3, 4)"));
  };
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2"}));
  Go();  // the next pass takes what is free
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2", "document 5", "document 6"}));
  EXPECT_EQ(QueueText(kMain), QStringList({"3:PROFILE:-1:OTHERPC:0", "4:PROFILE:-1:OTHERPC:0"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, RunLoopEngineTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

TEST_F(RunLoopTest, ARowTakenOverBeforeItsTurnIsLeftAlone) {
  MainLibraryWithQueuedDocuments(3);
  pipeline.during = [&](SharedState&, int number) {
    if (number == 1)
      Exec(kMain, QStringLiteral("UPDATE DOCSADM.NEEDS_FOLDERING SET LOCKED_BY = 'OTHERPC' WHERE SID = 2"));
    if (number == 3) Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 3"));
  };
  pipeline.documents[3] = {false};
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 3"}));
  EXPECT_TRUE(Logged(QStringLiteral("Document #2 is locked by OTHERPC")));
  EXPECT_EQ(QueueText(kMain), QStringList{"2:PROFILE:-1:OTHERPC:0"});
}

TEST_F(RunLoopTest, WithoutATickedLibraryTheRunWarnsAndEnds) {
  StartLibraries({{kMain, Engine::SqlServer}});
  Connect(kMain);
  Tree({kMain});
  Tick(kMain, false);
  ui.checks[QStringLiteral("CheckDisplayErrors")] = 1;
  dialogs.Expect(BoxAnswer::Ok);
  Go();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Warning: No libraries selected - cannot process any documents."));
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Information);
  EXPECT_TRUE(Logged(QStringLiteral("Warning: No libraries selected - cannot process any documents.")));
  EXPECT_EQ(Setting(QStringLiteral("IsRunning")), QStringLiteral("0"));
  EXPECT_TRUE(ui.controlEnabled[QStringLiteral("Button_Go")]);

  state.Program.CommandLine = QStringLiteral("/G");  // unattended: logged, no box
  Go();
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(RunLoopTest, LibrariesThatCannotBeWorkedAreSkippedAndTheOthersWorked) {
  StartLibraries({{kMain, Engine::SqlServer}, {kOther, Engine::SqlServer}}, {kOther});
  Connect(kMain);
  Profiles(kMain, 1, 1);
  Queue(kMain, 1);
  auto& nodes = ui.trees[QStringLiteral("TVRules")];
  nodes = {{QStringLiteral("NOSUCHLIB"), true, true},
           {QStringLiteral("OLD *deleted*"), true, true},
           {kOther, true, true},
           {kMain, true, true},
           {QStringLiteral("Tax"), true, false}};
  Go();
  EXPECT_EQ(Handed(), QStringList{"document 1"});
  EXPECT_EQ(expanded, QList<int>({1, 2, 3, 4}));
  // A library that cannot be reached now stays ticked for the next pass.
  EXPECT_TRUE(Ticked(QStringLiteral("NOSUCHLIB")));
  EXPECT_TRUE(Logged(QStringLiteral("Error: Unable to set library to NOSUCHLIB")));
  EXPECT_FALSE(Ticked(kOther));
  EXPECT_TRUE(Logged(QStringLiteral("Error: Ambrellis tables are not found in library OTHERLIB")));
  EXPECT_TRUE(Ticked(QStringLiteral("OLD *deleted*")));
  EXPECT_FALSE(ui.statusHistory.contains(QStringLiteral("Processing library OLD *deleted*")));
  EXPECT_FALSE(ui.statusHistory.contains(QStringLiteral("Processing library Tax")));
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);
}

// An unattended run tells whoever scheduled it, by its exit code and on standard error, that it left
// work undone; a run that did all it could ends in order.
TEST_F(RunLoopTest, AnUnattendedRunThatLeavesWorkUndoneEndsWithItsOwnCode) {
  StartLibraries({{kMain, Engine::SqlServer}, {kOther, Engine::SqlServer}}, {kOther});
  Connect(kMain);
  Profiles(kMain, 1, 4);
  const struct {
    const char* name;
    bool unreached;
    bool failing;
    bool notSetUp;
    int exitCode;
  } cases[] = {
      {"all done", false, false, false, 0},
      {"a library not reached", true, false, false, 3},
      {"a document in error", false, true, false, 3},
      // It holds no queue, so no work waits there: a session may hold libraries no station serves.
      {"a library never set up", false, false, true, 0},
  };
  int sid = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    state.Session.ExitCode = 0;
    state.Program.CommandLine = QStringLiteral("/G");
    Queue(kMain, ++sid);
    QStringList libraries{kMain};
    if (c.unreached) libraries.prepend(QStringLiteral("NOSUCHLIB"));
    if (c.notSetUp) libraries.prepend(kOther);
    Tree(libraries);
    // Unattended, the box goes to the log and to standard error.
    if (c.unreached) dialogs.Expect(BoxAnswer::Ok);
    pipeline.during = [&](SharedState&, int) {
      if (c.failing) throw std::runtime_error("no profile");
    };
    Go();
    EXPECT_EQ(state.Session.ExitCode, c.exitCode);
    EXPECT_EQ(LogText().contains(QStringLiteral("The run ended with work left undone")), c.exitCode != 0);
    EXPECT_EQ(LogText().contains(QStringLiteral("OTHERLIB (its Ambrellis tables are not found: set it up "
                                                "first with Setup > Initial Setup... > Setup a Library)")),
              c.notSetUp);
  }
}

// A looping unattended run counts, at its end, what the last attempt of each document left: one met
// with an error (and a failed statement) in the first pass and filed in the second is filed, and the
// run says so; one that fails again, or waits again, is left undone, by library.
TEST_F(RunLoopTest, ALoopingRunCountsWhatItsLastPassLeftUndone) {
  StartLibraries({{kMain, Engine::SqlServer}});
  Connect(kMain);
  Profiles(kMain, 1, 3);
  Tree({kMain});
  const struct {
    const char* name;
    int failingPasses;  // document 2 meets an error in this many passes
    bool waitsAtLast;   // after them, it is set back to wait each time
    const char* left;   // the closing line's account, none when all was filed
  } cases[] = {
      {"filed in the second pass", 1, false, nullptr},
      {"in error in both passes", 2, false, "library MAINLIB: 1 document(s) in error; 1 failed statement(s)"},
      {"waiting in the last pass", 1, true, "library MAINLIB: 1 document(s) not filed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    state.Session.ExitCode = 0;
    state.Program.CommandLine = QStringLiteral("/G");
    ui.checks[QStringLiteral("CheckLoop")] = 1;
    ui.texts[QStringLiteral("TextLoopDelay")] = QStringLiteral("1");
    for (int sid = 1; sid <= 3; ++sid) Queue(kMain, sid);
    int passes = 0;
    hooks.ExpandLibraryNode = [&](int) { ++passes; };
    onSleep = [&](int) {
      if (passes >= 2) state.Run.LoopDelayActive = false;  // Exit during the second countdown
    };
    run.reset();
    pipeline.during = [&](SharedState& s, int number) {
      if (number != 2) return;
      if (passes <= c.failingPasses) {
        RunAndRelease(s, QStringLiteral("UPDATE [OWNER].NO_SUCH_TABLE SET X = 1"));
        throw std::runtime_error("not this time");
      }
      if (c.waitsAtLast) s.Run.FilingDeferred = true;
    };
    Go();
    EXPECT_EQ(passes, 2);
    const QString log = LogText();
    EXPECT_EQ(state.Session.ExitCode, c.left ? 3 : 0) << log.toStdString();
    if (c.left) {
      EXPECT_TRUE(
          log.contains(QStringLiteral("The run ended with work left undone - ") + QLatin1String(c.left)))
          << log.toStdString();
    } else {
      EXPECT_FALSE(log.contains(QStringLiteral("left undone"))) << log.toStdString();
      EXPECT_TRUE(
          log.contains(QStringLiteral("The run ended with all its work done - 1 document(s) it could not "
                                      "file at first were filed in a later pass")))
          << log.toStdString();
    }
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
  }
}

TEST_F(RunLoopTest, ACancelFinishesTheDocumentInHandAndFreesTheRestOfTheBatch) {
  StartLibraries({{kMain, Engine::SqlServer}, {kOther, Engine::SqlServer}});
  Connect(kOther);
  Profiles(kMain, 1, 4);
  Profiles(kOther, 1, 1);
  for (int sid = 1; sid <= 4; ++sid) Queue(kMain, sid);
  Queue(kOther, 1);
  Tree({kMain, kOther});
  pipeline.during = [&](SharedState& s, int number) {
    if (number == 2) s.Run.CancelFlag = true;  // Exit pressed while document 2 is worked
  };
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2"}));
  EXPECT_EQ(QueueText(kMain), QStringList({"3:PROFILE:0::0", "4:PROFILE:0::0"}));
  EXPECT_EQ(QueueText(kOther), QStringList{"1:PROFILE:0::0"});
  EXPECT_TRUE(Logged(
      QStringLiteral("2 document(s) and 0 folder(s) added with 0 error(s) and 2 document(s) left queued.")));
  EXPECT_EQ(state.Session.LibraryObject->Name(), kOther);
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_FALSE(state.Run.CancelFlag);
}

// A batch that runs for hours stamps its locks anew once an hour, so that the pending rows window
// never takes a live workstation's rows for a dead one's.
TEST_P(RunLoopEngineTest, ALongBatchStampsItsLocksAnewEveryHour) {
  StartLibraries({{kMain, GetParam()}});
  Connect(kMain);
  Profiles(kMain, 1, 4);
  for (int sid = 1; sid <= 4; ++sid) Queue(kMain, sid);
  Tree({kMain});
  state.Program.CommandLine = QStringLiteral("/G");
  pipeline.secondsPerItem = 40 * 60;
  QStringList stamps;  // per document: the stamp of the rows still locked when it was handed over
  pipeline.during = [&](SharedState&, int) {
    const QString held = QStringLiteral("FROM DOCSADM.NEEDS_FOLDERING WHERE STATUS = -1");
    stamps << (Scalar(kMain, QStringLiteral("SELECT COUNT(*) ") + held +
                                 QStringLiteral(" AND LOCK_TIME < '2001-01-01'")) == QLatin1String("0")
                   ? QStringLiteral("new")
                   : QStringLiteral("old"));
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.NEEDS_FOLDERING SET LOCK_TIME = '2000-01-01 00:00:00' "
                               "WHERE STATUS = -1"));
  };
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2", "document 3", "document 4"}));
  // Locked at 10:00, documents 40 minutes apart: the third, at 11:20, is the first to start an
  // hour or more after the last stamp.
  EXPECT_EQ(stamps, QStringList({"new", "old", "new", "old"}));
  EXPECT_TRUE(QueueText(kMain).isEmpty());
}

TEST_F(RunLoopTest, ALoopingRunWorksBatchAfterBatchUntilTheDelayIsEnded) {
  StartLibraries({{kMain, Engine::SqlServer}});
  Connect(kMain);
  Profiles(kMain, 1, 5);
  for (int sid = 1; sid <= 5; ++sid) Queue(kMain, sid);
  Profiles(kMain, 9, 9, 4);
  Tree({kMain});
  ui.checks[QStringLiteral("CheckLoop")] = 1;
  ui.texts[QStringLiteral("TextLoopDelay")] = QStringLiteral("2");
  ui.texts[QStringLiteral("TextBatchSize")] = QStringLiteral("2");
  onSleep = [&](int) {
    if (pipeline.calls.size() == 5) state.Run.LoopDelayActive = false;  // Exit during the countdown
  };
  const size_t mark = StatementMark();
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2", "document 3", "document 4", "document 5"}));
  EXPECT_EQ(sleeps, 5);  // two full delays, and the third ended at its first second
  EXPECT_EQ(expanded, QList<int>({1, 1, 1}));
  EXPECT_EQ(ui.statusHistory.count(QStringLiteral("Waiting 2 second(s) before starting")), 3);
  EXPECT_EQ(ui.statusHistory.count(QStringLiteral("Waiting 1 second(s) before starting")), 2);
  EXPECT_TRUE(QueueText(kMain).isEmpty());
  EXPECT_FALSE(state.Run.LoopDelayActive);
  // The transferred documents are looked for at the first pass only.
  EXPECT_EQ(StatementsSince(mark).filter(QStringLiteral("AND P.STATUS = 4)")).size(), 1);
}

TEST_F(RunLoopTest, ThePauseWindowHoldsThePassUntilItEnds) {
  MainLibraryWithQueuedDocuments(1);
  for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
    ui.trees[QStringLiteral("TVPause")].push_back({QString::fromLatin1(day), true, true});
  ui.checks[QStringLiteral("CheckPauseTime")] = 1;
  ui.texts[QStringLiteral("TextPauseStart")] = QStringLiteral("1000");
  ui.texts[QStringLiteral("TextPauseEnd")] = QStringLiteral("10:30");
  now = QDateTime(QDate(2024, 5, 15), QTime(10, 10));
  QDateTime handedAt;
  pipeline.during = [&](SharedState&, int) { handedAt = now; };
  Go();
  EXPECT_EQ(Handed(), QStringList{"document 1"});
  EXPECT_EQ(handedAt, QDateTime(QDate(2024, 5, 15), QTime(10, 30)));
  EXPECT_EQ(sleeps, 20 * 60);
  EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("Paused until 10:30")));
}

TEST_F(RunLoopTest, AnUnattendedRunEndsQuietlyAndEndsTheProgramWithX) {
  MainLibraryWithQueuedDocuments(2);
  pipeline.secondsPerItem = 2;
  ui.checks[QStringLiteral("CheckLockWorkstation")] = 1;
  ui.checks[QStringLiteral("CheckDisplayErrors")] = 1;
  state.Program.CommandLine = QStringLiteral("/G /X");
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2"}));
  EXPECT_TRUE(Logged(QStringLiteral("Finished processing (total time: 4 second(s))")));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(unloads, 1);
  EXPECT_EQ(screenLocks, 1);
}

// The run's closing line counts every document it leaves queued: one set back to wait (its folder
// held elsewhere), one whose attempt failed, and the rest of a batch that Esc cut short, given back
// at the batch's end. The count is what the queue holds afterwards.
TEST_F(RunLoopTest, TheClosingLineCountsTheDocumentsTheRunLeftQueued) {
  MainLibraryWithQueuedDocuments(5);
  pipeline.secondsPerItem = 1;
  pipeline.documents[1].Deferred = true;
  pipeline.documents[2].Result = false;
  pipeline.during = [](SharedState& run, int number) {
    if (number == 3) run.Run.CancelFlag = true;
  };
  state.Program.CommandLine = QStringLiteral("/G /X");
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2", "document 3"}));
  EXPECT_EQ(QueueText(kMain).size(), 4);
  EXPECT_TRUE(
      Logged(QStringLiteral("Finished processing (total time: 3 second(s)) - 4 document(s) were not "
                            "filed and wait in the queue for a later run")))
      << LogText().toStdString();
}

// Another copy on this machine (another user's) holds this station's name: the run does not start,
// and the rows held under the name, which are the other copy's, are left held; unattended, the
// program ends with its code. Once that copy has ended, the run goes on as ever.
TEST_F(RunLoopTest, ARunIsRefusedWhileAnotherCopyOnTheMachineHoldsTheStationsName) {
  const struct {
    const char* name;
    QString commandLine;
    int exitCode;
    int unloads;
  } cases[] = {
      {"attended", QString(), 0, 0},
      {"unattended", QStringLiteral("/G /X"), kStationHeldElsewhereExitCode, 1},
  };
  MainLibraryWithQueuedDocuments(2);
  QTemporaryDir claimsDir;
  host::StationClaims claims(claimsDir.path());
  state.Claims = &claims;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    Queue(kMain, 1);
    Queue(kMain, 2, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
    test::LockHolder other(claims.PathFor(QStringLiteral("ws1")));
    ASSERT_TRUE(other.Start());
    state.Program.CommandLine = c.commandLine;
    state.Session.ExitCode = 0;
    unloads = 0;
    dialogs.boxes.clear();
    dialogs.Expect(BoxAnswer::Ok);

    Go();

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(
        dialogs.boxes[0].text,
        QStringLiteral("Error: Another copy of %1 is working as station WS1 on this machine (its holder "
                       "is not named) - this run cannot start")
            .arg(kProductName));
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Critical);
    EXPECT_TRUE(Handed().isEmpty());
    EXPECT_EQ(QueueText(kMain), QStringList({"1:PROFILE:0::0", "2:PROFILE:-1:WS1:0"}));
    EXPECT_EQ(state.Session.ExitCode, c.exitCode);
    EXPECT_EQ(unloads, c.unloads);

    ASSERT_TRUE(other.Stop()) << "the other copy's claim outlived it";
    state.Program.CommandLine = QStringLiteral("/G");
    Go();
    EXPECT_EQ(Handed(), QStringList({"document 1", "document 2"}));
    EXPECT_TRUE(QueueText(kMain).isEmpty());
    EXPECT_FALSE(claims.Holds(QStringLiteral("WS1"))) << "the run gives the name back when it ends";
    pipeline.calls.clear();
    run.reset();
  }
}

// Any user of the machine may write the claim file: what it says of its holder reaches the box, and
// unattended standard error, with its control characters made visible and cut to a line's length.
// The holder text comes from a file any user may write: it is cut, and left as it is for the log and
// standard error, which escape it once as they write it.
TEST_F(RunLoopTest, TheHolderTextOfAClaimFileIsCutAndEscapedOnlyWhereItIsWritten) {
  MainLibraryWithQueuedDocuments(1);
  QTemporaryDir claimsDir;
  host::StationClaims claims(claimsDir.path());
  state.Claims = &claims;
  const QString path = claims.PathFor(QStringLiteral("WS1"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The cut falls on a character beyond the first plane: it is shown whole.
    file.write("\x1B[2J\x07" + QByteArray(154, 'x') + QStringLiteral("\U0001F600").toUtf8() +
               QByteArray(450, 'x'));
  }
  test::LockHolder other(path);
  ASSERT_TRUE(other.Start());
  state.Program.CommandLine = QStringLiteral("/G /X");
  dialogs.Expect(BoxAnswer::Ok);

  Go();

  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const QString text = dialogs.boxes[0].text;
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("Error: Another copy of %1 is working as station WS1 on this machine (\x1B[2J\x07xxx")
          .arg(kProductName)))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("xxx\U0001F600...) - this run cannot start")))
      << text.toStdString();
  EXPECT_LT(text.size(), 300);
  const QString logged = LogText();
  EXPECT_TRUE(logged.contains(QStringLiteral("on this machine (\\x1B[2J\\x07xxx"))) << logged.toStdString();
  EXPECT_FALSE(logged.contains(QStringLiteral("\\\\x1B"))) << "escaped twice: " << logged.toStdString();
  EXPECT_TRUE(Handed().isEmpty());
}

TEST_F(RunLoopTest, AttendedRunShowsItsTotalAndLocksTheScreenOnlyWhenLooping) {
  MainLibraryWithQueuedDocuments(1);
  pipeline.secondsPerItem = 3;
  ui.checks[QStringLiteral("CheckLockWorkstation")] = 1;
  dialogs.Expect(BoxAnswer::Ok);
  Go();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Finished processing (total time: 3 second(s))"));
  EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Ambrellis"));
  EXPECT_EQ(unloads, 0);
  EXPECT_EQ(screenLocks, 0);
}

TEST_F(RunLoopTest, TheExclusionListIsReadAtEveryGo) {
  StartLibraries({{kMain, Engine::SqlServer}});
  Connect(kMain);
  Tree({});
  QFile file(dir.path() + QStringLiteral("/EXCLUDELIST.TXT"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("custom1\r\n\r\n   \r\n  Abstract  \r\n");
  file.close();
  Go();
  EXPECT_EQ(state.Caches.ExcludeList, QStringList({QString(), "CUSTOM1", "ABSTRACT"}));
  EXPECT_EQ(state.Caches.ExcludeListCount, 2);
  EXPECT_TRUE(Logged(QStringLiteral("Excluding column CUSTOM1")));
  QFile::remove(file.fileName());
  Go();
  EXPECT_EQ(state.Caches.ExcludeList, QStringList{QString()});
  EXPECT_EQ(state.Caches.ExcludeListCount, 0);
}

// A list that is there but cannot be read would let the columns it names into the new folders: the
// run files nothing, and the box names the list, the reason and what to do.
TEST_F(RunLoopTest, AnExclusionListThatCannotBeReadFilesNothing) {
  MainLibraryWithQueuedDocuments(2);
  const QString list = dir.path() + QStringLiteral("/EXCLUDELIST.TXT");
  ASSERT_EQ(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
  dialogs.Expect(BoxAnswer::Ok);
  Go();
  EXPECT_TRUE(Handed().isEmpty());
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(
      dialogs.boxes.front().text,
      QStringLiteral("Error: The exclude list %1 cannot be read (it is a named pipe (FIFO), not a regular "
                     "file - Remove it, or put a regular file in its place); no document is filed until "
                     "it can be read")
          .arg(list));
  // Once it can be read, the next Go files them.
  QFile::remove(list);
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2"}));
}

TEST_F(RunLoopTest, ForeignColumnsAreLearnedOncePerLibrary) {
  StartLibraries({{kMain, Engine::SqlServer}});
  Connect(kMain);
  Profiles(kMain, 1, 2);
  Queue(kMain, 1);
  Tree({kMain});
  const size_t mark = StatementMark();
  Go();
  Queue(kMain, 2);
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2"}));
  EXPECT_EQ(
      StatementsSince(mark).filter(QStringLiteral("FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'PROFILE'")).size(),
      1);
  const ForeignColumn* author = state.Caches.ForeignColumns.Find(kMain, QStringLiteral("AUTHOR"));
  ASSERT_TRUE(author);
  EXPECT_EQ(author->ForeignTable, QLatin1String("PEOPLE"));
}

TEST_F(RunLoopTest, TheClientLibraryMovesTheDocumentsOfItsFolderItems) {
  const QString client = QStringLiteral("AMBRELLIS");
  StartLibraries({{client, Engine::SqlServer}});
  state.Program.ClientName = QStringLiteral("Garroden Volk LLP");
  Connect(client);
  ui.checks[QStringLiteral("CheckProcessFolderItems")] = 0;
  const QString id = Scalar(client, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.REMOTE_LIBRARIES "
                                                   "WHERE LIBRARY_NAME = 'AMBRELLIS'"));
  ASSERT_FALSE(id.isEmpty());
  Exec(client,
       QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, HAS_PROPS, "
                      "PARENT_LIBRARY, LIBRARY) VALUES (30, 50, 1, '', %1, %1), (31, 50, 2, 'G', %1, %1), "
                      "(32, 50, 3, 'X', %1, %1)")
           .arg(id));
  Profiles(client, 1, 1);
  Queue(client, 1);
  Queue(client, 30, QStringLiteral("FOLDER_ITEM"));
  Queue(client, 31, QStringLiteral("FOLDER_ITEM"));
  Queue(client, 32, QStringLiteral("FOLDER_ITEM"));
  Tree({client});
  Go();
  ASSERT_EQ(Handed(), QStringList({"move 1", "document 1"}));
  EXPECT_EQ(pipeline.calls[0].Library, client);
  EXPECT_EQ(pipeline.calls[0].Extra, QStringLiteral("50|AMBRELLIS|-1"));
  EXPECT_TRUE(QueueText(client).isEmpty());
}

TEST_F(RunLoopTest, TheMonitorSeesTheLibraryWhileItsBatchIsWorked) {
  const QString channel = QStringLiteral("amb-runloop-%1").arg(QCoreApplication::applicationPid());
  qputenv("AMBRELLIS_MONITOR_CHANNEL", channel.toLocal8Bit());
  test::TestMonitor monitor(channel, "Trel_IM_THE_MONITOR 4321 0\n");
  ASSERT_TRUE(monitor.listening);
  MonitorLink link([] { QCoreApplication::processEvents(); }, [this] { return now.time(); });
  link.InitMonitorMessages();
  state.Monitor = &link;
  state.Run.MonitorLinkArmed = true;
  state.Session.MainWindowHandle =
      static_cast<quintptr>(((QCoreApplication::applicationPid() & 0x3FFFF) << 12) | 0xF00);
  const auto id = static_cast<int32_t>(state.Session.MainWindowHandle);

  MainLibraryWithQueuedDocuments(1);
  Go();
  EXPECT_EQ(Handed(), QStringList{"document 1"});
  ASSERT_TRUE(monitor.WaitForLines(3));
  EXPECT_EQ(monitor.lines.mid(0, 3), QStringList({QStringLiteral("Trel_REGISTER_MONITOR 120 %1").arg(id),
                                                  QStringLiteral("Trel_IM_RUNNING 60 %1").arg(id),
                                                  QStringLiteral("Trel_UNREGISTER_MONITOR 0 %1").arg(id)}));
  EXPECT_TRUE(monitor.blockAtRegistration.contains("Ambrellis on MAINLIB"));
  EXPECT_TRUE(state.Run.MonitorLinkArmed);
  state.Monitor = nullptr;
  qunsetenv("AMBRELLIS_MONITOR_CHANNEL");
}

TEST_F(RunLoopTest, AFailureOutsideTheQueueEndsTheRunInOrder) {
  MainLibraryWithQueuedDocuments(2);
  hooks.ExpandLibraryNode = [](int) { throw std::runtime_error("libraries tree lost"); };
  dialogs.Expect(BoxAnswer::Ok);
  Go();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Error!"));
  EXPECT_TRUE(LogText().contains(QStringLiteral("libraries tree lost")));
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_EQ(Setting(QStringLiteral("IsRunning")), QStringLiteral("0"));
  EXPECT_TRUE(ui.controlEnabled[QStringLiteral("Button_Go")]);
  hooks.ExpandLibraryNode = nullptr;
  run.reset();
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2"}));
  EXPECT_TRUE(QueueText(kMain).isEmpty());
}

TEST_F(RunLoopTest, ADocumentThatThrowsIsOneFailedAttemptOfThatDocumentAlone) {
  MainLibraryWithQueuedDocuments(3);
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.NEEDS_FOLDERING SET RETRY_COUNT = NULL WHERE SID = 2"));
  pipeline.during = [](SharedState& s, int number) {
    if (number != 2) return;
    s.Run.FilingDeferred = true;  // whatever it had set before it failed
    throw std::runtime_error("poison document");
  };
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    Go();
    EXPECT_TRUE(dialogs.boxes.empty()) << "the run was ended by the failure";
    EXPECT_TRUE(LogText().contains(QStringLiteral("poison document")));
    EXPECT_EQ(state.Run.ErrorsCount, 1);
    EXPECT_EQ(ui.texts[QStringLiteral("LabelErrors")], QStringLiteral("1"));
    // "Retry Count" 3: the third failure gives the document up.
    EXPECT_EQ(QueueText(kMain),
              run < 3 ? QStringList{QStringLiteral("2:PROFILE:0::%1").arg(run)} : QStringList{});
  }
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2", "document 3", "document 2", "document 2"}));
}

// A statement that failed without an error counted for it, and the document it left queued, are
// told in the batch's closing line, as they are in the run's exit code.
TEST_F(RunLoopTest, TheBatchLineCountsFailedStatementsAndDocumentsLeftQueued) {
  MainLibraryWithQueuedDocuments(3);
  test::Outcome unfinished;
  unfinished.Result = false;
  unfinished.FiledItems = 0;
  pipeline.documents[2] = unfinished;
  pipeline.during = [](SharedState& s, int number) {
    if (number == 2) RunAndRelease(s, QStringLiteral("UPDATE [OWNER].NO_SUCH_TABLE SET X = 1"));
  };
  Go();
  EXPECT_TRUE(Logged(
      QStringLiteral("2 document(s) and 0 folder(s) added with 0 error(s), 1 failed statement(s) and 1 "
                     "document(s) left queued.")))
      << LogText().toStdString();
  EXPECT_EQ(QueueText(kMain), QStringList{QStringLiteral("2:PROFILE:0::1")});
}

// The insert-and-update trigger deletes a changed document's row and queues it again as waiting.
TEST_F(RunLoopTest, ARowATriggerQueuedAgainIsNeitherDisposedOfNorWorkedInThisBatch) {
  MainLibraryWithQueuedDocuments(3);
  const auto requeue = [this](int sid) {
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = %1").arg(sid));
    Queue(kMain, sid);
  };
  pipeline.during = [&](SharedState&, int number) {
    if (number == 1) requeue(1);  // the document in hand was changed meanwhile
    if (number == 1) requeue(3);  // a later document of the batch was changed
  };
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2"}));
  EXPECT_TRUE(Logged(QStringLiteral("Document #3 is no longer locked to WS1 - it waits for a later batch")));
  EXPECT_EQ(QueueText(kMain), QStringList({"1:PROFILE:0::0", "3:PROFILE:0::0"}));

  pipeline.during = nullptr;
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2", "document 1", "document 3"}));
  EXPECT_TRUE(QueueText(kMain).isEmpty());
}

TEST_F(RunLoopTest, ALongHostNameIsShortenedWithAWarningAndItsQueueIsWorked) {
  MainLibraryWithQueuedDocuments(3);
  state.Program.MachineName = QStringLiteral("build-agent-0042.westeurope.cloudapp.example.net");
  Go();
  EXPECT_EQ(Handed(), QStringList({"document 1", "document 2", "document 3"}));
  EXPECT_TRUE(QueueText(kMain).isEmpty());
  EXPECT_EQ(LogText().count(QStringLiteral("is longer than the 32 bytes the queue holds")), 1);
}

TEST_F(RunLoopTest, TheLoopDelayWaitsInTheEventLoopSoTheWindowHearsExit) {
  MainLibraryWithQueuedDocuments(1);
  ui.checks[QStringLiteral("CheckLoop")] = 1;
  ui.texts[QStringLiteral("TextLoopDelay")] = QStringLiteral("1");
  hooks.Sleep = nullptr;  // the program's own wait
  int passes = 0;
  hooks.ExpandLibraryNode = [&](int) { ++passes; };
  // Ends a run that never heard the user, so that the test fails instead of looping for good.
  ui.onPump = [&] {
    if (passes >= 3) state.Run.LoopDelayActive = false;
  };
  // The user presses Exit during the countdown: an event the window handles while the run waits.
  bool heard = false;
  QTimer exitButton;
  QObject::connect(&exitButton, &QTimer::timeout, [&] {
    if (!state.Run.LoopDelayActive) return;
    heard = true;
    state.Run.LoopDelayActive = false;
  });
  exitButton.start(10);
  Go();
  EXPECT_TRUE(heard);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(Handed(), QStringList{"document 1"});
}

}  // namespace
