#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSharedMemory>
#include <QTime>
#include <cstring>

#include "TestMonitor.h"
#include "common/MonitorLink.h"
#include "platform/monitor/MonitorBlock.h"
#include "platform/monitor/MonitorRecord.h"

using namespace amb;
using amb::test::TestMonitor;

namespace {

// Each test gets a channel and client ids of its own, so test programs running side by side never
// meet each other's monitor or block.
int NextSerial() {
  static int serial = 0;
  return ++serial;
}

class MonitorLinkTest : public ::testing::Test {
 protected:
  MonitorLinkTest()
      : serial(NextSerial()),
        channel(QStringLiteral("amb-monitor-%1-%2")
                    .arg(QString::number(QCoreApplication::applicationPid()), QString::number(serial))) {
    qputenv("AMBRELLIS_MONITOR_CHANNEL", channel.toLocal8Bit());
    link = std::make_unique<MonitorLink>(
        [this] {
          QCoreApplication::processEvents();
          if (onPump) onPump();
        },
        [this] { return now; });
    link->InitMonitorMessages();
  }
  ~MonitorLinkTest() override { qunsetenv("AMBRELLIS_MONITOR_CHANNEL"); }

  int32_t ClientId(int n = 0) const {
    return static_cast<int32_t>(((QCoreApplication::applicationPid() & 0x3FFFF) << 12) | (serial << 4) | n);
  }

  bool Register(int32_t clientId, const QString& library = QStringLiteral("LIB1")) {
    return link->RegisterWithMonitor(clientId, 120, QStringLiteral("Ambrellis on ") + library, 5,
                                     QStringLiteral("SRV"), QStringLiteral("DMDB"), QStringLiteral("DOCSADM"),
                                     QStringLiteral("secret"));
  }

  static QByteArray ExpectedRecord(int32_t clientId, const QString& library = QStringLiteral("LIB1")) {
    return BuildMonitorRecord({120, clientId, 5, QStringLiteral("Ambrellis on ") + library,
                               QStringLiteral("SRV"), QStringLiteral("DMDB"), QStringLiteral("DOCSADM"),
                               QStringLiteral("secret")});
  }

  static QString Line(const char* name, int64_t wParam, int64_t lParam) {
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(name), QString::number(wParam), QString::number(lParam));
  }

  const int serial;
  const QString channel;
  QTime now = QTime(10, 0, 0);
  std::function<void()> onPump;
  std::unique_ptr<MonitorLink> link;
};

const QByteArray kAnswer = "Trel_IM_THE_MONITOR 1234 0\n";

}  // namespace

TEST_F(MonitorLinkTest, AnsweredRegistrationThenRunningPingsAndUnregister) {
  TestMonitor monitor(channel, kAnswer);
  ASSERT_TRUE(monitor.listening);
  const int32_t id = ClientId();
  link->MonitorHeartbeat();  // the last ping time is now; no monitor is known yet

  ASSERT_TRUE(Register(id));
  EXPECT_EQ(link->MonitorWindow(), 1234);
  EXPECT_EQ(link->MonitorClientId(), id);
  // The monitor finds the record in a fresh, zero-filled block when it hears the registration.
  ASSERT_EQ(monitor.blockAtRegistration.size(), kMonitorBlockSize);
  EXPECT_EQ(monitor.blockAtRegistration.left(kMonitorRecordSize), ExpectedRecord(id));
  EXPECT_EQ(monitor.blockAtRegistration.mid(kMonitorRecordSize),
            QByteArray(kMonitorBlockSize - kMonitorRecordSize, '\0'));

  link->NotifyMonitorRunning(id, 60);

  // A ping goes out only when more than four seconds of the day lie between it and the last one.
  struct Beat {
    QTime at;
    bool pings;
  } beats[] = {
      {QTime(10, 0, 0), false},  {QTime(10, 0, 4), false},     {QTime(10, 0, 4, 500), true},
      {QTime(10, 0, 8), false},  {QTime(10, 0, 8, 600), true}, {QTime(10, 0, 6), false},
      {QTime(23, 59, 58), true}, {QTime(0, 0, 1), true},       {QTime(0, 0, 3), false},
  };
  QStringList expected = {Line("Trel_REGISTER_MONITOR", 120, id), Line("Trel_IM_RUNNING", 60, id)};
  // After each beat a running notice with a marker wParam shows which beat the pings came from.
  int marker = 100;
  for (const Beat& beat : beats) {
    now = beat.at;
    link->MonitorHeartbeat();
    link->NotifyMonitorRunning(id, marker);
    if (beat.pings) expected << Line("Trel_IM_RUNNING", 0, id);
    expected << Line("Trel_IM_RUNNING", marker++, id);
  }

  link->UnregisterFromMonitor(id);
  EXPECT_EQ(link->MonitorWindow(), 0);
  EXPECT_EQ(link->MonitorClientId(), 0);
  expected << Line("Trel_UNREGISTER_MONITOR", 0, id);

  // An answer outside a registration's wait is not taken, and without a known monitor the
  // heartbeat pings nobody.
  monitor.SendToAll("Trel_IM_THE_MONITOR 999 0\n");
  for (int i = 0; i < 20; ++i) link->MonitorHeartbeat();
  EXPECT_EQ(link->MonitorWindow(), 0);
  now = QTime(12, 0, 0);
  link->MonitorHeartbeat();

  // The next registration reuses the block as it stands: the record is rewritten, the rest is left.
  {
    QSharedMemory block;
    block.setNativeKey(MonitorBlockKey(id));
    ASSERT_TRUE(block.attach());
    std::memset(static_cast<char*>(block.data()) + 500, 0x5A, 4);
  }
  ASSERT_TRUE(Register(id, QStringLiteral("LIB2")));
  expected << Line("Trel_REGISTER_MONITOR", 120, id);
  EXPECT_EQ(monitor.blockAtRegistration.left(kMonitorRecordSize), ExpectedRecord(id, QStringLiteral("LIB2")));
  EXPECT_EQ(monitor.blockAtRegistration.mid(500, 4), QByteArray(4, 0x5A));

  // Messages on one connection arrive in order: everything sent before the second registration is in.
  ASSERT_TRUE(monitor.WaitForLines(expected.size()));
  EXPECT_EQ(monitor.lines, expected);
}

TEST_F(MonitorLinkTest, NoMonitorAnsweringGivesFalseAfterTheWaitAndNothingIsSentUntilOneAnswers) {
  TestMonitor monitor(channel);  // hears everything, answers nothing
  ASSERT_TRUE(monitor.listening);
  const int32_t id = ClientId();

  EXPECT_FALSE(Register(id));
  EXPECT_EQ(link->MonitorWindow(), 0);

  link->NotifyMonitorRunning(id, 60);
  now = now.addSecs(10);
  link->MonitorHeartbeat();
  link->UnregisterFromMonitor(id);

  monitor.reply = kAnswer;
  ASSERT_TRUE(Register(id));
  ASSERT_TRUE(monitor.WaitForLines(2));
  EXPECT_EQ(monitor.lines,
            (QStringList{Line("Trel_REGISTER_MONITOR", 120, id), Line("Trel_REGISTER_MONITOR", 120, id)}));
}

TEST_F(MonitorLinkTest, RegistrationStartedDuringAnotherOnesWaitReturnsFalseAtOnce) {
  TestMonitor monitor(channel, kAnswer);
  ASSERT_TRUE(monitor.listening);
  const int32_t outer = ClientId(1);
  const int32_t inner = ClientId(2);
  std::optional<bool> innerResult;
  onPump = [&] {
    if (!innerResult) innerResult = Register(inner);
  };

  EXPECT_TRUE(Register(outer));
  ASSERT_TRUE(innerResult.has_value());
  EXPECT_FALSE(*innerResult);
  EXPECT_EQ(link->MonitorClientId(), outer);

  onPump = nullptr;
  link->UnregisterFromMonitor(outer);
  ASSERT_TRUE(monitor.WaitForLines(2));
  EXPECT_EQ(monitor.lines, (QStringList{Line("Trel_REGISTER_MONITOR", 120, outer),
                                        Line("Trel_UNREGISTER_MONITOR", 0, outer)}));
  // The inner call wrote no record either.
  QSharedMemory innerBlock;
  innerBlock.setNativeKey(MonitorBlockKey(inner));
  EXPECT_FALSE(innerBlock.attach(QSharedMemory::ReadOnly));
}

TEST_F(MonitorLinkTest, ExistingBlockIsOpenedAndKeepsWhatLiesBeyondTheRecord) {
  const int32_t id = ClientId();
  QSharedMemory existing;
  existing.setNativeKey(MonitorBlockKey(id));
  ASSERT_TRUE(existing.create(kMonitorBlockSize));
  std::memset(existing.data(), 0xAB, kMonitorBlockSize);
  TestMonitor monitor(channel, kAnswer);
  ASSERT_TRUE(monitor.listening);

  ASSERT_TRUE(Register(id));

  ASSERT_EQ(monitor.blockAtRegistration.size(), kMonitorBlockSize);
  EXPECT_EQ(monitor.blockAtRegistration.left(kMonitorRecordSize), ExpectedRecord(id));
  EXPECT_EQ(monitor.blockAtRegistration.mid(kMonitorRecordSize),
            QByteArray(kMonitorBlockSize - kMonitorRecordSize, '\xAB'));
}

TEST_F(MonitorLinkTest, OnTheMachinesClockABurstOfBeatsPumpsAtAPaceAndPingsNotAtAll) {
  TestMonitor monitor(channel, kAnswer);
  ASSERT_TRUE(monitor.listening);
  int pumps = 0;
  MonitorLink machineClock([&pumps] {
    QCoreApplication::processEvents();
    ++pumps;
  });
  machineClock.InitMonitorMessages();
  const int32_t id = ClientId();
  ASSERT_TRUE(machineClock.RegisterWithMonitor(id, 120, QStringLiteral("Ambrellis on LIB1"), 5,
                                               QStringLiteral("SRV"), QStringLiteral("DMDB"),
                                               QStringLiteral("DOCSADM"), QStringLiteral("secret")));
  // The registration's wait pumped on every pass until the answer came.
  EXPECT_GE(pumps, 1);

  // A run's burst of beats: the events are pumped now and then, not at every beat, and the monitor
  // hears no ping, the wait having beaten less than four seconds before.
  pumps = 0;
  for (int i = 0; i < 1000; ++i) machineClock.MonitorHeartbeat();
  EXPECT_LT(pumps, 1000);
  machineClock.UnregisterFromMonitor(id);
  ASSERT_TRUE(monitor.WaitForLines(2));
  EXPECT_EQ(monitor.lines,
            (QStringList{Line("Trel_REGISTER_MONITOR", 120, id), Line("Trel_UNREGISTER_MONITOR", 0, id)}));
}
