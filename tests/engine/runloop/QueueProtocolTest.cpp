/*
 * Tests the queue protocol against the main library once per engine: locking a batch, reading it
 * back, releasing it, checking a row's owner, freeing stale locks, cleaning up transferred items,
 * and counting work. SetUp connects the library as this workstation, WS1. Each test seeds profiles
 * and queue rows through the fixture, calls the protocol on `state`, and checks the returned items
 * or the queue text. ReleaseBatch between two locks gives the rows back, so the next lock can take
 * them again with other options.
 */
#include <gtest/gtest.h>

#include "QueueFixture.h"
#include "engine/runloop/QueueProtocol.h"

using namespace amb;
using amb::test::Engine;
using amb::test::kMain;

namespace {

// The suite is instantiated once for SQL Server and once for Oracle; GetParam gives the engine.
class QueueProtocolTest : public test::QueueFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries({{kMain, GetParam()}});
    Connect(kMain);
  }
  // A free holder as Queue should receive it: a null text on Oracle, which Queue stores as NULL,
  // and an empty one elsewhere, which it stores as ''.
  QString Free() const { return GetParam() == Engine::Oracle ? QString() : QStringLiteral(""); }

  // The SIDs (and tables) that the lock gave this workstation, in the read's order.
  QStringList LockAndRead(const BatchOptions& options, int* locked = nullptr) {
    // The count LockBatch returns is of locked rows, not items. On SQL Server one SID queued twice
    // locks two rows yet reads as one item.
    const int n = LockBatch(state, options);
    if (locked) *locked = n;
    QStringList taken;
    // Each item is written as its kind's letter and SID: folder item 6 becomes "F6", document 1
    // becomes "D1".
    for (const QueueItem& item : ReadLockedRows(state, options.Descending).Taken)
      taken << QStringLiteral("%1%2").arg(item.Kind() == QueueItemKind::FolderItem ? "F" : "D",
                                          QString::number(item.Sid));
    return taken;
  }
};

TEST_P(QueueProtocolTest, ABatchTakesFewestRetriesFirstFolderItemsFirstInTheChosenOrder) {
  Profiles(kMain, 1, 9);
  Queue(kMain, 1, QStringLiteral("PROFILE"), QStringLiteral("0"), Free(), 2);
  Queue(kMain, 2);
  Queue(kMain, 3, QStringLiteral("PROFILE"), QString(), Free());  // STATUS NULL is waiting too
  Queue(kMain, 4);
  Queue(kMain, 6, QStringLiteral("FOLDER_ITEM"));
  BatchOptions options;
  // Without FolderItems set, the folder-item row at SID 6 would be left out.
  options.FolderItems = true;
  int locked = 0;
  // All five waiting rows are taken. The read lists folder items first, then documents by SID, so
  // D1 leads the documents despite its two retries.
  EXPECT_EQ(LockAndRead(options, &locked), QStringList({"F6", "D1", "D2", "D3", "D4"}));
  EXPECT_EQ(locked, 5);

  ReleaseBatch(state);
  options.Descending = true;
  EXPECT_EQ(LockAndRead(options), QStringList({"F6", "D4", "D3", "D2", "D1"}));

  if (GetParam() == Engine::SqlServer) {  // Oracle takes any rows of the batch's size
    ReleaseBatch(state);
    options.BatchSize = 3;
    options.Descending = false;
    // Limited to three rows, SQL Server takes the fewest retries: F6 and documents 2 and 3
    // ascending, or 4 and 3 descending. Document 1, retried twice, is left out of both.
    EXPECT_EQ(LockAndRead(options, &locked), QStringList({"F6", "D2", "D3"}));
    EXPECT_EQ(locked, 3);
    ReleaseBatch(state);
    options.Descending = true;
    EXPECT_EQ(LockAndRead(options), QStringList({"F6", "D4", "D3"}));
  } else {
    ReleaseBatch(state);
    options.BatchSize = 3;
    // Only the count is checked here, since which rows Oracle takes is not fixed.
    EXPECT_EQ(LockAndRead(options, &locked).size(), 3);
  }
}

// A batch longer than the pages the read goes by is read whole, each item once, in the chosen order:
// the folder items first, then the documents, a document queued twice among them once.
TEST_P(QueueProtocolTest, ABatchOfManyPagesIsReadWholeInOrder) {
  Profiles(kMain, 1, 2600);
  QueueDocuments(kMain, 1, 2600);
  Queue(kMain, 1000);
  for (const int sid : {5, 1999}) Queue(kMain, sid, QStringLiteral("FOLDER_ITEM"));
  BatchOptions options;
  options.FolderItems = true;
  for (const bool descending : {false, true}) {
    SCOPED_TRACE(descending);
    options.Descending = descending;
    QStringList expected = descending ? QStringList{"F1999", "F5"} : QStringList{"F5", "F1999"};
    // Descending, i=1 gives D2600 and i=2600 gives D1.
    for (int i = 1; i <= 2600; ++i) expected << QStringLiteral("D%1").arg(descending ? 2601 - i : i);
    EXPECT_EQ(LockAndRead(options), expected);
    // Released so that the other order can lock the same rows.
    ReleaseBatch(state);
  }
}

TEST_P(QueueProtocolTest, OnlyWaitingRowsOfFileableDocumentsAreTaken) {
  Profiles(kMain, 1, 3);
  Profiles(kMain, 4, 4, 3);  // checked out
  Queue(kMain, 1);
  // Held by another station with status -1: not taken.
  Queue(kMain, 2, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  // Free, but status 8 is not waiting: not taken.
  Queue(kMain, 3, QStringLiteral("PROFILE"), QStringLiteral("8"), Free());
  // Document 4's profile has status 3, so its row is passed over until the profile changes.
  Queue(kMain, 4);
  Queue(kMain, 5, QStringLiteral("FOLDER_ITEM"));
  EXPECT_EQ(LockAndRead(BatchOptions{}), QStringList{"D1"});  // folder items not processed
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 0 WHERE DOCNUMBER = 4"));
  // D1 is still locked to WS1 from the first call, so the read returns it again beside D4.
  EXPECT_EQ(LockAndRead(BatchOptions{}), QStringList({"D1", "D4"}));
}

TEST_P(QueueProtocolTest, ASidQueuedTwiceNeitherStallsTheBatchNorTakesAnotherStationsRow) {
  Profiles(kMain, 1, 3);
  Queue(kMain, 1, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  Queue(kMain, 1);  // queued again while the other station works on it
  Queue(kMain, 2);
  Queue(kMain, 2);
  BatchOptions options;
  options.BatchSize = 1;
  int locked = 0;
  // A batch of one SID takes SID 1's free row even though another station holds a twin of that
  // SID.
  EXPECT_EQ(LockAndRead(options, &locked), QStringList{"D1"});
  // Both free rows of the chosen SID came along; the other station's row did not.
  EXPECT_EQ(locked, 1);
  // Both free rows of SID 1 make one item.
  EXPECT_EQ(CountLockedItems(state), 1);
  EXPECT_TRUE(QueueText(kMain).contains(QStringLiteral("1:PROFILE:-1:OTHERPC:0")));
  ReleaseBatch(state);

  // Both rows of SID 1 go, so the next batch of one falls on SID 2.
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 1"));
  EXPECT_EQ(LockAndRead(options, &locked), QStringList{"D2"});
  if (GetParam() == Engine::SqlServer) {
    // Both free rows of SID 2 are locked on SQL Server, yet the read lists D2 once.
    EXPECT_EQ(locked, 2);
  }
  EXPECT_EQ(CountLockedItems(state), 1);
}

TEST_P(QueueProtocolTest, TheOwnerCheckReadsTheItemsOwnRow) {
  Queue(kMain, 7, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  Queue(kMain, 7, QStringLiteral("FOLDER_ITEM"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  // The check matches the row's table as well as its SID. At SID 7 the PROFILE row is WS1's and
  // the FOLDER_ITEM row is OTHERPC's; SID 8 has no row, so it is Gone.
  const OwnerCheck document = CheckRowOwner(state, {7, QueueItemKind::Document});
  EXPECT_EQ(document.Owner, RowOwner::ThisStation);
  const OwnerCheck folderItem = CheckRowOwner(state, {7, QueueItemKind::FolderItem});
  EXPECT_EQ(folderItem.Owner, RowOwner::OtherStation);
  EXPECT_EQ(folderItem.Holder, QStringLiteral("OTHERPC"));
  EXPECT_EQ(CheckRowOwner(state, {8, QueueItemKind::Document}).Owner, RowOwner::Gone);
}

TEST_P(QueueProtocolTest, OnlyARowLockedHereInABatchIsThisStations) {
  struct Row {
    const char* status;
    const char* holder;  // "" free
  };
  struct Case {
    const char* name;
    std::vector<Row> rows;
    RowOwner owner;
  } cases[] = {
      {"locked here in a batch", {{"-1", "WS1"}}, RowOwner::ThisStation},
      {"locked here, holder in other case", {{"-1", "ws1"}}, RowOwner::ThisStation},
      {"queued again by a trigger: free", {{"0", ""}}, RowOwner::NoOne},
      {"free with a NULL status", {{nullptr, ""}}, RowOwner::NoOne},
      {"claimed here for a rule, not in the batch", {{"8", "WS1"}}, RowOwner::NoOne},
      {"locked here, and a fresh twin", {{"0", ""}, {"-1", "WS1"}}, RowOwner::ThisStation},
      {"taken by another station", {{"-1", "OTHERPC"}}, RowOwner::OtherStation},
      {"another station's, and a fresh twin", {{"0", ""}, {"-1", "OTHERPC"}}, RowOwner::OtherStation},
      {"gone", {}, RowOwner::Gone},
  };
  // Each case starts from an empty queue and writes only its own rows for document 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    for (const Row& r : c.rows) {
      const QString holder = QString::fromLatin1(r.holder);
      // A null status pointer is stored as NULL, and an empty holder as Free().
      Queue(kMain, 4, QStringLiteral("PROFILE"), r.status ? QString::fromLatin1(r.status) : QString(),
            holder.isEmpty() ? Free() : holder);
    }
    const OwnerCheck check = CheckRowOwner(state, {4, QueueItemKind::Document});
    EXPECT_EQ(check.Owner, c.owner);
    // Holder is checked only when another station owns the row.
    if (c.owner == RowOwner::OtherStation) {
      EXPECT_EQ(check.Holder, QStringLiteral("OTHERPC"));
    }
  }
}

TEST_P(QueueProtocolTest, StaleLocksOfThisStationAreReleasedOthersKept) {
  Queue(kMain, 1, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  Queue(kMain, 2, QStringLiteral("PROFILE"), QStringLiteral("8"), QStringLiteral("WS1"));
  Queue(kMain, 3, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  // Every row gets MACHINE_NAME 'X' and a LOCK_TIME in the past.
  Exec(kMain,
       QStringLiteral("UPDATE DOCSADM.NEEDS_FOLDERING SET MACHINE_NAME = 'X', LOCK_TIME = '2024-01-01'"));
  ReleaseStaleLocks(state);
  // Both WS1 rows, status -1 and status 8, go back to waiting with no holder; OTHERPC's row is
  // unchanged.
  EXPECT_EQ(QueueText(kMain), QStringList({"1:PROFILE:0::0", "2:PROFILE:0::0", "3:PROFILE:-1:OTHERPC:0"}));
  // Two rows have no LOCK_TIME: the two that were released.
  EXPECT_EQ(
      Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE LOCK_TIME IS NULL")),
      QStringLiteral("2"));
}

TEST_P(QueueProtocolTest, FirstRunCleanupRemovesTransferredTypesOldRowsAndDropsStaleFolderItems) {
  Profiles(kMain, 1, 2);
  Profiles(kMain, 4, 5, 4);  // transferred
  FolderItem(kMain, 20);
  // Folder item 21 is marked "X" rather than the default "G".
  FolderItem(kMain, 21, QStringLiteral("X"));
  Queue(kMain, 1, QString());  // written before the table column existed
  Queue(kMain, 2);
  Queue(kMain, 4);
  // A transferred document's row that another workstation holds stays, beside its free twin.
  Queue(kMain, 5, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  Queue(kMain, 5);
  Queue(kMain, 20, QStringLiteral("FOLDER_ITEM"));
  Queue(kMain, 21, QStringLiteral("FOLDER_ITEM"));
  Queue(kMain, 22, QStringLiteral("FOLDER_ITEM"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  RemoveTransferredItems(state, kMain, true);
  // Document 4's row is removed, and so is document 5's free twin, while OTHERPC's row of 5 stays.
  // Folder item 21 is dropped and 20 kept. Folder item 22 stays while OTHERPC holds it, although
  // no FOLDER_ITEM row was seeded for it. Row 1's NULL table now reads PROFILE.
  EXPECT_EQ(QueueText(kMain), QStringList({"20:FOLDER_ITEM:0::0", "22:FOLDER_ITEM:-1:OTHERPC:0",
                                           "1:PROFILE:0::0", "2:PROFILE:0::0", "5:PROFILE:-1:OTHERPC:0"}));
  EXPECT_TRUE(Logged(
      QStringLiteral("Removing transfered items (if any) from Needs_Foldering table in library ") + kMain));
}

TEST_P(QueueProtocolTest, WorkCheckCountsFreeAndOwnRowsOfTheKindsProcessed) {
  Queue(kMain, 1);
  Queue(kMain, 2, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  Queue(kMain, 3, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  Queue(kMain, 4, QStringLiteral("FOLDER_ITEM"));
  // Without folder items, the free row 1 and WS1's own row 2 count; OTHERPC's row 3 does not. With
  // folder items, row 4 makes three.
  EXPECT_EQ(CountWaitingWork(state, false), 2);
  EXPECT_EQ(CountWaitingWork(state, true), 3);
  Queue(kMain, 1);
  // A second row for SID 1 makes one duplicate.
  EXPECT_EQ(CountDuplicateItems(state), 1);
}

TEST_P(QueueProtocolTest, TheEndOfABatchFreesWhatThisStationStillHolds) {
  Queue(kMain, 1, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  Queue(kMain, 2, QStringLiteral("PROFILE"), QStringLiteral("8"), QStringLiteral("WS1"));
  Queue(kMain, 3, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("OTHERPC"));
  // Both of WS1's rows are freed whatever their status, -1 or 8; OTHERPC's row is kept.
  ReleaseBatch(state);
  EXPECT_EQ(QueueText(kMain), QStringList({"1:PROFILE:0::0", "2:PROFILE:0::0", "3:PROFILE:-1:OTHERPC:0"}));
}

TEST_P(QueueProtocolTest, AWorkstationNameWithAnApostropheStillLocks) {
  state.Program.MachineName = QStringLiteral("O'BRIEN");
  Profiles(kMain, 1, 1);
  Queue(kMain, 1);
  EXPECT_EQ(LockAndRead(BatchOptions{}), QStringList{"D1"});
  // The name is stored with its apostrophe, as given.
  EXPECT_EQ(QueueText(kMain), QStringList{"1:PROFILE:-1:O'BRIEN:0"});
}

// Each instance is named after its engine through dmsim::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, QueueProtocolTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
