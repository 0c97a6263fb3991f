// The name a workstation writes into the queue, and the queue work of hosts whose names are longer
// than the queue's LOCKED_BY column.
#include <gtest/gtest.h>

#include "QueueFixture.h"
#include "engine/runloop/QueueDisposal.h"
#include "engine/runloop/QueueProtocol.h"

using namespace amb;
using amb::test::Engine;
using amb::test::kMain;

namespace {

// kLongHost runs past the 32-byte column, so it always takes the shortened path. kLongTwin matches
// it in all but the last character, so a shortening that kept only a prefix would give both the
// same station.
const QString kLongHost = QStringLiteral("ip-10-0-113-27.eu-central-1.compute.internal");  // 44 characters
const QString kLongTwin =
    QStringLiteral("ip-10-0-113-27.eu-central-1.compute.internax");  // differs at the end

// Every name must fit the column and come out the same on a second call. A fitting name is only
// trimmed. A shortened one must keep a beginning of the machine name, ahead of a '~'.
TEST(QueueStationNameTest, NamesAreFittedToTheColumnStablyAndDistinctly) {
  struct Case {
    const char* name;
    QString machine;
    bool keptAsIs;
  } cases[] = {
      {"short", QStringLiteral("WS1"), true},
      {"exactly the width", QString(32, u'A'), true},
      {"one over the width", QString(33, u'A'), false},
      {"cloud host", kLongHost, false},
      {"blanks around a fitting name", QStringLiteral("  WS1  "), true},
      {"many-byte characters", QString(20, QChar(0x00E9)), false},  // 20 characters, 40 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString station = QueueStationName(c.machine);
    // The width is counted in UTF-8 bytes, not characters. Twenty 'é' are 20 characters but 40
    // bytes, so that case is shortened.
    EXPECT_LE(station.toUtf8().size(), kStationNameWidth);
    EXPECT_EQ(station, QueueStationName(c.machine)) << "not the same from run to run";
    if (c.keptAsIs) {
      EXPECT_EQ(station, c.machine.trimmed());
    } else {
      EXPECT_NE(station, c.machine);
      EXPECT_TRUE(c.machine.startsWith(station.left(station.indexOf(u'~')).trimmed()));
    }
  }
  // Each pair matches over the kept beginning: the twins differ only in their last character, and
  // the runs of 33 and 34 'A's differ only in length. So what follows the '~' must depend on the
  // whole name.
  EXPECT_NE(QueueStationName(kLongHost), QueueStationName(kLongTwin));
  EXPECT_NE(QueueStationName(QString(33, u'A')), QueueStationName(QString(34, u'A')));
  // Holders are compared without regard to case, so the name's case must not change what is written
  // after the shortened beginning.
  EXPECT_EQ(QueueStationName(kLongHost).toUpper(), QueueStationName(kLongHost.toUpper()).toUpper());
}

class LongHostNameTest : public test::QueueFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    // One library on the engine under test, with profiles 1 to 4 each queued, and this station
    // named with the long host.
    StartLibraries({{kMain, GetParam()}});
    Connect(kMain);
    Profiles(kMain, 1, 4);
    for (int sid = 1; sid <= 4; ++sid) Queue(kMain, sid);
    state.Program.MachineName = kLongHost;
    ui.checks[QStringLiteral("CheckLogMethod")] = 0;  // verbose logging off
  }
  // Gathers, as strings, the SID of each item that ReadLockedRows lists as taken, so the two
  // stations' batches can be compared.
  QStringList Taken() {
    QStringList sids;
    for (const QueueItem& item : ReadLockedRows(state, false).Taken) sids << QString::number(item.Sid);
    return sids;
  }
};

TEST_P(LongHostNameTest, ALongHostLocksWorksAndDisposesOfItsRows) {
  BatchOptions batch;
  batch.BatchSize = 2;
  // Four queued rows and a batch of 2 leave two rows for the twin.
  EXPECT_EQ(LockBatch(state, batch), 2);
  const QStringList mine = Taken();
  ASSERT_EQ(mine.size(), 2);
  for (const QString& sid : mine) {
    const QueueItem item{sid.toInt(), QueueItemKind::Document};
    EXPECT_EQ(CheckRowOwner(state, item).Owner, RowOwner::ThisStation);
  }

  // A host whose long name differs only at its end is another workstation.
  state.Program.MachineName = kLongTwin;
  EXPECT_EQ(LockBatch(state, batch), 2);
  const QStringList twins = Taken();
  ASSERT_EQ(twins.size(), 2);
  for (const QString& sid : twins) EXPECT_FALSE(mine.contains(sid)) << sid.toStdString();
  // Under the twin's name, a row locked under the long host's name belongs to another station.
  EXPECT_EQ(CheckRowOwner(state, {mine[0].toInt(), QueueItemKind::Document}).Owner, RowOwner::OtherStation);

  state.Program.MachineName = kLongHost;
  // Once this station's two rows are posted, only the twin's two are left. ReleaseStaleLocks must
  // keep them at STATUS -1, still held.
  for (const QString& sid : mine) PostToQueue(state, sid.toInt(), true, 0);
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")),
            QStringLiteral("2"));
  ReleaseStaleLocks(state);
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE STATUS = -1")),
            QStringLiteral("2"))
      << "the twin's rows were released by this station";
}

TEST_P(LongHostNameTest, AShortenedNameIsToldInTheBytesTheQueueHoldsAndAFailingLockIsLogged) {
  struct Case {
    const char* name;
    QString machine;
    bool told;
  } cases[] = {
      {"a long host", kLongHost, true},
      {"17 two-byte letters: fewer than 32 characters, more than 32 bytes", QString(17, QChar(0x00E9)), true},
      {"16 two-byte letters: exactly the width", QString(16, QChar(0x00E9)), false},
      {"a long name holding place markers", QStringLiteral("host-%1-50%2-%3.eu-central-1.internal"), true},
      {"a short host", QStringLiteral("WS1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    state.Program.MachineName = c.machine;
    EXPECT_EQ(WarnWhenStationNameShortened(state), c.told);
    // The name goes in through arg(), so the markers it holds stay as literal text and are not
    // filled in again.
    const QString told =
        QStringLiteral("The machine name %1 is longer than the 32 bytes the queue holds").arg(c.machine);
    EXPECT_EQ(LogText().contains(told), c.told) << LogText().toStdString();
    if (c.told) {
      EXPECT_TRUE(LogText().contains(QueueStationName(c.machine)));
    }
  }

  ClearLog();
  // The last case left the machine name at WS1, the name the failure message must carry. The
  // failing SET STATUS = -1 statement makes LockBatch lock nothing.
  Hooks().FailStatement(QStringLiteral("SET STATUS = -1"), 8152, QStringLiteral("the lock failed"));
  EXPECT_EQ(LockBatch(state, BatchOptions{}), 0);
  EXPECT_TRUE(LogText().contains(QStringLiteral("Unable to lock Needs_Foldering rows to WS1")))
      << LogText().toStdString();
}

// Each instance is named after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, LongHostNameTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
