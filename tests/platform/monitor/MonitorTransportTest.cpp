/*
 * Checks the monitor channel's text protocol. DecodeMonitorMessage parses a "name wParam lParam"
 * line into a MonitorMessage. MonitorTransport broadcasts to a TestMonitor and hands each decoded
 * reply to the receiver set with SetReceiver. The transport test pumps events until a reply
 * arrives, so it relies on the event loop running between the broadcast and the receive.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <optional>
#include <vector>

#include "TestMonitor.h"
#include "platform/monitor/MonitorTransport.h"

using namespace amb;
using amb::test::PumpUntil;
using amb::test::TestMonitor;

// A line must have exactly three tokens: a known name in its exact case, then two integers. It may
// end in LF, in CRLF or in nothing, and lParam takes the full 32-bit negative range.
TEST(MonitorChannel, ReadsOnlyWellFormedMessageLines) {
  struct Case {
    const char* line;
    std::optional<MonitorMessageId> id;
    int64_t wParam;
    int64_t lParam;
  } cases[] = {
      {"Trel_IM_THE_MONITOR 4660 0\n", MonitorMessageId::ImTheMonitor, 4660, 0},
      {"Trel_IM_THE_MONITOR 4660 0\r\n", MonitorMessageId::ImTheMonitor, 4660, 0},
      {"Trel_IM_RUNNING -5 -2147483648", MonitorMessageId::ImRunning, -5, -2147483648LL},
      {"Trel_REGISTER_MONITOR 120 1193046\n", MonitorMessageId::RegisterMonitor, 120, 1193046},
      {"Trel_UNREGISTER_MONITOR 0 7\n", MonitorMessageId::UnregisterMonitor, 0, 7},
      {"Trel_PAUSERESUME 1 2\n", MonitorMessageId::PauseResume, 1, 2},
      {"Trel_IM_THE_MONITOR 4660\n", std::nullopt, 0, 0},
      {"Trel_IM_THE_MONITOR x 0\n", std::nullopt, 0, 0},
      {"Trel_IM_THE_MONITOR 1 2 3\n", std::nullopt, 0, 0},
      {"trel_im_the_monitor 1 2\n", std::nullopt, 0, 0},
      {"Trel_OTHER 1 2\n", std::nullopt, 0, 0},
      {"", std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<MonitorMessage> message = DecodeMonitorMessage(QByteArrayView(c.line));
    // Presence is compared first; only lines that decoded go on to the field checks.
    ASSERT_EQ(message.has_value(), c.id.has_value()) << c.line;
    if (!message) continue;
    EXPECT_EQ(message->Id, *c.id) << c.line;
    EXPECT_EQ(message->WParam, c.wParam) << c.line;
    EXPECT_EQ(message->LParam, c.lParam) << c.line;
  }
}

TEST(MonitorChannel, DropsAnOverLongLineWholeAndReadsTheNextOne) {
  // The process id in the channel name keeps test programs running side by side apart.
  const QString channel = QStringLiteral("amb-monitor-transport-%1").arg(QCoreApplication::applicationPid());
  // The tail of the long line would read as an answer if it were taken apart.
  TestMonitor monitor(channel, QByteArray(256, 'A') + "Trel_IM_THE_MONITOR 9 0\nTrel_IM_THE_MONITOR 7 0\n");
  ASSERT_TRUE(monitor.listening);

  MonitorTransport transport(channel);
  std::vector<int64_t> windows;
  transport.SetReceiver([&](const MonitorMessage& message) { windows.push_back(message.WParam); });
  // The broadcast makes the TestMonitor send its reply. The 256 'A's carry no newline, so that
  // line is too long and must be dropped whole, answer 9 included. Only the next line, with 7, may
  // be decoded.
  transport.Broadcast({MonitorMessageId::RegisterMonitor, 120, 42});

  // The assertion fails if the receiver never records a message.
  ASSERT_TRUE(PumpUntil([&] { return !windows.empty(); }));
  EXPECT_EQ(windows, std::vector<int64_t>{7});
  // The monitor heard the broadcast as a single line, without its newline.
  EXPECT_EQ(monitor.lines, QStringList{QStringLiteral("Trel_REGISTER_MONITOR 120 42")});
}
