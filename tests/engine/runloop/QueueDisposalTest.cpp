/*
 * Tests how PostToQueue disposes of an item's NEEDS_FOLDERING rows on both engines. Each test
 * seeds rows through Queue with a status, a holder and a retry count, then calls PostToQueue with
 * the item number, its result and a rule number, plus a kind for folder items. It then reads the
 * table back through QueueText as "SID:TABLE:STATUS:LOCKED_BY:RETRY_COUNT" and checks how much
 * NFRowsCount grew. The retry limit comes from the UI text "TextRetryCount", and WS1 is the
 * workstation running the disposal.
 */
#include <gtest/gtest.h>

#include "QueueFixture.h"
#include "engine/runloop/QueueDisposal.h"

using namespace amb;
using amb::test::Engine;
using amb::test::kMain;

namespace {

class QueueDisposalTest : public test::QueueFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries({{kMain, GetParam()}});
    Connect(kMain);
  }
  // Oracle stores an empty string as NULL, so a free row gets a null holder there and an empty one
  // on SQL Server.
  QString Free() const { return GetParam() == Engine::Oracle ? QString() : QStringLiteral(""); }
};

// A table of cases, each run on an emptied queue with NFRowsCount reset to 10, so each case's
// effect is measured on its own.
TEST_P(QueueDisposalTest, EachCaseDeletesRequeuesOrReleasesTheRow) {
  struct Case {
    const char* name;
    const char* status;  // the row's STATUS
    const char* holder;  // the row's LOCKED_BY ("" free)
    bool returnCode;
    bool deferred;
    int ruleNumber;
    // "0" sets no limit of its own, yet the cases show a cap: 998 earlier attempts plus this one
    // make 999 and the row is deleted, while 5 earlier attempts give "0::6".
    const char* retryCount;  // "Retry Count"
    int retries;             // the row's RETRY_COUNT before
    const char* after;       // "gone", or "STATUS:LOCKED_BY:RETRY_COUNT"
    // 1 only when the row was this workstation's and was deleted or requeued; free, waiting and
    // foreign rows leave the count alone.
    int changed;             // NFRowsCount grows by this
  } cases[] = {
      {"finished, mine, locked in a batch", "-1", "WS1", true, false, 0, "3", 0, "gone", 1},
      {"finished, mine, claimed for a rule", "8", "WS1", true, false, 0, "3", 0, "0::0", 1},
      {"finished, mine, claimed, any rule", "8", "WS1", true, false, -1, "3", 0, "gone", 1},
      {"failed, mine, claimed, any rule", "8", "WS1", false, false, -1, "3", 0, "gone", 1},
      {"status 9 of mine goes whatever the result", "9", "WS1", false, false, 0, "3", 0, "gone", 1},
      {"deferred, mine: waits again, no attempt counted", "-1", "WS1", false, true, 0, "3", 1, "0::1", 1},
      // A free row is not this disposal's: a trigger queued the item again while it was worked.
      {"finished, free row", "0", "", true, false, 0, "3", 0, "0::0", 0},
      {"failed, free row", "0", "", false, false, 0, "3", 0, "0::0", 0},
      {"mine, but waiting", "0", "WS1", true, false, 0, "3", 0, "0:WS1:0", 0},
      {"failed, first attempt of three", "-1", "WS1", false, false, 0, "3", 0, "0::1", 1},
      {"failed, second attempt of three", "-1", "WS1", false, false, 0, "3", 1, "0::2", 1},
      {"failed, third attempt of three", "-1", "WS1", false, false, 0, "3", 2, "gone", 1},
      {"failed, no limit, early", "-1", "WS1", false, false, 0, "0", 5, "0::6", 1},
      {"failed, no limit, 999th attempt", "-1", "WS1", false, false, 0, "0", 998, "gone", 1},
      // Another workstation's row is left as it is, whatever became of the item here.
      {"finished, held elsewhere", "-1", "OTHERPC", true, false, 0, "3", 0, "-1:OTHERPC:0", 0},
      {"failed, held elsewhere", "-1", "OTHERPC", false, false, 0, "3", 0, "-1:OTHERPC:0", 0},
      {"status 9 held elsewhere", "9", "OTHERPC", true, false, 0, "3", 0, "9:OTHERPC:0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's row, so QueueText sees only this case's row.
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    const QString holder = QString::fromLatin1(c.holder);
    Queue(kMain, 5, QStringLiteral("PROFILE"), QString::fromLatin1(c.status),
          holder.isEmpty() ? Free() : holder, c.retries);
    ui.texts[QStringLiteral("TextRetryCount")] = QString::fromLatin1(c.retryCount);
    state.Run.FilingDeferred = c.deferred;
    state.Run.NFRowsCount = 10;
    // The call reports success even for failed items; the outcome shows only in the rows and the
    // count.
    EXPECT_TRUE(PostToQueue(state, 5, c.returnCode, c.ruleNumber));
    const QStringList rows = QueueText(kMain);
    if (QLatin1String(c.after) == QLatin1String("gone")) {
      EXPECT_TRUE(rows.isEmpty()) << rows.join(u' ').toStdString();
    } else {
      EXPECT_EQ(rows, QStringList{QStringLiteral("5:PROFILE:") + QString::fromLatin1(c.after)});
    }
    EXPECT_EQ(state.Run.NFRowsCount, 10 + c.changed);
  }
}

// Each pass puts the row back into WS1's batch, as a new pick-up would. Attempt 1 gives "0::1",
// attempt 2 gives "0::2", and attempt 3 deletes the row, logging the count against the maximum
// each time.
TEST_P(QueueDisposalTest, RetryCountThreeAllowsThreeAttempts) {
  Queue(kMain, 5, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  ui.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ClearLog();
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, LOCKED_BY = 'WS1'"));
    PostToQueue(state, 5, false, 0);
    EXPECT_TRUE(Logged(QStringLiteral("Retry count for item #5 is %1 and maximum is set to 3").arg(attempt)));
    const QStringList rows = QueueText(kMain);
    if (attempt < 3) {
      EXPECT_EQ(rows, QStringList{QStringLiteral("5:PROFILE:0::%1").arg(attempt)});
    } else {
      EXPECT_TRUE(rows.isEmpty());
    }
  }
}

// Without a kind, PostToQueue acts only on PROFILE rows, so the FOLDER_ITEM row with the same
// number survives the first call. The count of 2 is one row per call.
TEST_P(QueueDisposalTest, AFolderItemNumberedLikeTheDocumentKeepsItsRow) {
  // Document 7 and folder item 7 are different items that happen to share their number.
  Queue(kMain, 7, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  Queue(kMain, 7, QStringLiteral("FOLDER_ITEM"), QStringLiteral("-1"), QStringLiteral("WS1"));
  PostToQueue(state, 7, true, 0);
  EXPECT_EQ(QueueText(kMain), QStringList{QStringLiteral("7:FOLDER_ITEM:-1:WS1:0")});
  PostToQueue(state, 7, true, 0, QueueItemKind::FolderItem);
  EXPECT_TRUE(QueueText(kMain).isEmpty());
  EXPECT_EQ(state.Run.NFRowsCount, 2);
}

// A row with no TABLE_NAME is disposed of as a document's row.
TEST_P(QueueDisposalTest, RowsWrittenBeforeTheTableColumnCountAsDocuments) {
  Queue(kMain, 8, QString(), QStringLiteral("-1"), QStringLiteral("WS1"));
  PostToQueue(state, 8, true, 0);
  EXPECT_TRUE(QueueText(kMain).isEmpty());
}

// A failed item requeues both of WS1's rows, each with one attempt. The OTHERPC row stays locked
// with its count unchanged, so NFRowsCount grows by 2, not 3.
TEST_P(QueueDisposalTest, ATwinQueuedTwiceHereIsChangedTogetherButNotAnotherStationsTwin) {
  Queue(kMain, 9, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  Queue(kMain, 9, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  Queue(kMain, 9, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  ui.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
  PostToQueue(state, 9, false, 0);
  EXPECT_EQ(QueueText(kMain), QStringList({QStringLiteral("9:PROFILE:0::1"), QStringLiteral("9:PROFILE:0::1"),
                                           QStringLiteral("9:PROFILE:-1:OTHERPC:0")}));
  EXPECT_EQ(state.Run.NFRowsCount, 2);
}

// A finished item's row locked in the batch and a twin claimed for a rule go together, whichever
// of them was queued first: the item was worked, and a claimed row set back to waiting would have it
// filed again.
TEST_P(QueueDisposalTest, AFinishedItemsClaimedTwinGoesWithItsBatchRow) {
  // Both insertion orders are run, so the outcome cannot depend on which row the disposal reads
  // first.
  for (const bool claimedFirst : {false, true}) {
    SCOPED_TRACE(claimedFirst ? "claimed twin queued first" : "batch row queued first");
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    for (const char* status :
         claimedFirst ? std::vector<const char*>{"8", "-1"} : std::vector<const char*>{"-1", "8"})
      Queue(kMain, 4, QStringLiteral("PROFILE"), QString::fromLatin1(status), QStringLiteral("WS1"));
    state.Run.NFRowsCount = 0;
    PostToQueue(state, 4, true, 0);
    EXPECT_TRUE(QueueText(kMain).isEmpty()) << QueueText(kMain).join(u' ').toStdString();
    EXPECT_EQ(state.Run.NFRowsCount, 2);
  }
}

// Only the row in WS1's batch is deleted. The free waiting row stands for a newer queueing and
// must stay, so the item is worked again.
TEST_P(QueueDisposalTest, TheHeldRowGoesAndTheRowATriggerQueuedAgainStays) {
  Queue(kMain, 6, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  Queue(kMain, 6, QStringLiteral("PROFILE"), QStringLiteral("0"), Free());
  PostToQueue(state, 6, true, 0);
  EXPECT_EQ(QueueText(kMain), QStringList{QStringLiteral("6:PROFILE:0::0")});
  EXPECT_EQ(state.Run.NFRowsCount, 1);
}

// A NULL RETRY_COUNT is counted from zero, so the first failure gives 1 rather than leaving NULL.
TEST_P(QueueDisposalTest, AnAttemptCountedFromNothingRises) {
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, "
                             "RETRY_COUNT) VALUES (5, 'PROFILE', -1, 'WS1', NULL)"));
  ui.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
  PostToQueue(state, 5, false, 0);
  EXPECT_EQ(QueueText(kMain), QStringList{QStringLiteral("5:PROFILE:0::1")});
}

// With both optional column names cleared, the requeue statement is checked as text: it resets the
// holder and status and raises the attempt count, with no MACHINE_NAME or LOCK_TIME column named.
TEST_P(QueueDisposalTest, WithoutTheOptionalColumnsNoneIsNamed) {
  state.Library.QueueMachineNameColumn.clear();
  state.Library.QueueLockTimeColumn.clear();
  Queue(kMain, 5, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  const size_t mark = StatementMark();
  PostToQueue(state, 5, false, 0);
  const QString statements = StatementsSince(mark).join(u'\n');
  EXPECT_TRUE(
      statements.contains(QStringLiteral("SET RETRY_COUNT = COALESCE(RETRY_COUNT, 0) + 1, LOCKED_BY = '', "
                                         "STATUS = 0 WHERE SID = 5")))
      << statements.toStdString();
  EXPECT_FALSE(statements.contains(QStringLiteral("MACHINE_NAME")));
  EXPECT_FALSE(statements.contains(QStringLiteral("LOCK_TIME")));
}

// Item number 0 issues no statement at all.
TEST_P(QueueDisposalTest, NoRowNoNumberNothingHappens) {
  const size_t mark = StatementMark();
  EXPECT_TRUE(PostToQueue(state, 0, true, 0));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  // A finished item's rows are deleted unread; where none went, its rows claimed for a rule are
  // looked for.
  EXPECT_TRUE(PostToQueue(state, 42, true, 0));
  // For 42, with no rows, exactly two statements run: the delete, then the lookup of rows claimed
  // for a rule. Neither changes the count.
  EXPECT_EQ(StatementsSince(mark).size(), 2);
  EXPECT_EQ(state.Run.NFRowsCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, QueueDisposalTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
