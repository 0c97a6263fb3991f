// Every wait ends at a stop: the system's stop signal, handed on by the event loop as the program does,
// ends a wait of ten minutes at once, in the event loop and outside it.
#include "common/EventLoopWait.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "common/SharedState.h"
#include "platform/host/StopSignals.h"

using namespace amb;

namespace {

constexpr int kTenMinutes = 600000;

struct WaitCase {
  const char* name;
  // The wait of ten minutes; false when a stop ended it.
  std::function<bool(const SharedState&)> wait;
};

const std::vector<WaitCase> kWaits = {
    {"the work's wait in the event loop",
     [](const SharedState& state) { return WaitUnlessStopped(state, kTenMinutes); }},
    {"a wait in the event loop on the signal",
     [](const SharedState&) { return WaitInEventLoop(kTenMinutes, StopSignalCame); }},
    {"a sleep on the signal",
     [](const SharedState&) { return SleepUnlessStopped(kTenMinutes, StopSignalCame); }},
};

TEST(EventLoopWaitTest, AStopSignalEndsEveryWait) {
  for (const WaitCase& c : kWaits) {
    SCOPED_TRACE(c.name);
    SharedState state;
    // The program's handler: the stop reaches the state through the event loop.
    const host::StopSignals stops([&state](int) { state.Session.EndAfterRun = true; });
    std::thread sender([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::kill(::getpid(), SIGTERM);
    });
    EXPECT_FALSE(c.wait(state));
    sender.join();
    // A stop that came before a wait ends it before it begins.
    EXPECT_FALSE(c.wait(state));
  }
}

TEST(EventLoopWaitTest, AWaitWithoutAStopLastsItsTime) {
  SharedState state;
  EXPECT_TRUE(WaitUnlessStopped(state, 30));
  EXPECT_TRUE(SleepUnlessStopped(30, StopSignalCame));
  EXPECT_TRUE(WaitInEventLoop(0, StopSignalCame));
}

}  // namespace
