/*
 * Tests the run loop's two waits. HonourPauseWindow holds a pass while the clock is inside a daily
 * pause window on a ticked day, and CountDownLoopDelay counts a typed delay down. The fixture
 * fakes the UI state and the clock. Pause passes a sleep callback that advances `now` and may run
 * onStep to act as the user mid-wait. The number of callbacks then tells how long a wait lasted.
 */
#include <gtest/gtest.h>

#include "StateFixture.h"
#include "common/Log.h"
#include "engine/runloop/RunWaits.h"

using namespace amb;

namespace {

const QString kDays[] = {QStringLiteral("Sunday"),    QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
                         QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                         QStringLiteral("Saturday")};

// 2024-05-15 is a Wednesday.
const QDate kWednesday(2024, 5, 15);

class RunWaitsTest : public test::StateFixture {
 protected:
  // Ticks all seven days, switches the pause on and sets the idle status and Exit tooltip that
  // later checks expect to find again after a wait. The clock reads `now`, so advancing it moves
  // the time the code under test sees.
  RunWaitsTest() {
    state.Clock = [this] { return now; };
    for (const QString& day : kDays) ui.trees[QStringLiteral("TVPause")].push_back({day, true, true});
    ui.checks[QStringLiteral("CheckPauseTime")] = 1;
    ui.status = QStringLiteral("Waiting for user input");
    ui.toolTips[QStringLiteral("Button_Exit")] = QStringLiteral("Exit");
    state.Program.LogFilePath = TempPath(QStringLiteral("Ambrellis.LOG"));
  }

  void Window(const QString& start, const QString& end) {
    ui.texts[QStringLiteral("TextPauseStart")] = start;
    ui.texts[QStringLiteral("TextPauseEnd")] = end;
  }
  void DayTicked(const QString& day, bool ticked) {
    for (auto& node : ui.trees[QStringLiteral("TVPause")])
      if (node.text == day) node.checked = ticked;
  }

  // Each step of the wait moves the clock on by the step; `onStep` may act as the user would.
  int Pause() {
    // Expected counts are written in seconds yet compared with steps, so each requested step is
    // one second: 12:30 to 13:00 gives 1800 steps.
    int steps = 0;
    HonourPauseWindow(state, [&](int ms) {
      ++steps;
      now = now.addMSecs(ms);
      if (onStep) onStep(steps);
    });
    return steps;
  }

  QDateTime now{kWednesday, QTime(12, 30)};
  std::function<void(int)> onStep;
};

TEST_F(RunWaitsTest, PauseHoldsTheRunInsideItsDailyWindow) {
  // The window starts at its start minute, stops before its end minute, and wraps past midnight
  // when end precedes start: from 22:00 in 22:00-06:00 the wait is 8 × 3600 = 28800 steps.
  struct Case {
    const char* start;
    const char* end;
    QTime at;
    int expectedSeconds;  // how long the pass waits
  } cases[] = {
      {"12:00", "13:00", QTime(12, 30), 30 * 60},
      {"12:00", "13:00", QTime(12, 0), 60 * 60},  // the start minute is inside
      {"12:00", "13:00", QTime(13, 0), 0},        // the end minute is not
      {"12:00", "13:00", QTime(11, 59), 0},
      {"22:00", "06:00", QTime(22, 0), 8 * 3600},  // over midnight
      {"22:00", "06:00", QTime(5, 59), 60},
      {"22:00", "06:00", QTime(6, 0), 0},
      {"22:00", "06:00", QTime(21, 59), 0},
      {"930", "1000", QTime(9, 45), 15 * 60},  // digits alone read as HMM / HHMM
  };
  for (const Case& c : cases) {
    now = QDateTime(kWednesday, c.at);
    Window(QString::fromLatin1(c.start), QString::fromLatin1(c.end));
    // Cleared per case so the "Paused until" check sees only this pass's statuses.
    ui.statusHistory.clear();
    EXPECT_EQ(Pause(), c.expectedSeconds)
        << c.start << "-" << c.end << " at " << c.at.toString().toStdString();
    if (c.expectedSeconds > 0) {
      EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("Paused until ") +
                                            ui.texts[QStringLiteral("TextPauseEnd")]))
          << c.start;
    }
    EXPECT_EQ(ui.status, QStringLiteral("Waiting for user input"));
    EXPECT_EQ(ui.toolTips[QStringLiteral("Button_Exit")], QStringLiteral("Exit"));
  }
  // The last case typed "930", so the wait rewrites a digits-only start in the text box as HH:MM,
  // and it leaves the pause switched on.
  EXPECT_EQ(ui.texts[QStringLiteral("TextPauseStart")], QStringLiteral("09:30"));
  EXPECT_EQ(ui.checks[QStringLiteral("CheckPauseTime")], 1);
}

TEST_F(RunWaitsTest, TheExitButtonSaysSoWhilePaused) {
  Window(QStringLiteral("12:00"), QStringLiteral("13:00"));
  QString tipWhilePaused;
  // The tooltip is sampled during the wait because it is back to Exit once Pause returns.
  onStep = [&](int) { tipWhilePaused = ui.toolTips[QStringLiteral("Button_Exit")]; };
  Pause();
  EXPECT_EQ(tipWhilePaused, QStringLiteral("Exit pausing"));
}

TEST_F(RunWaitsTest, NoPauseOnADayLeftUnticked) {
  Window(QStringLiteral("12:00"), QStringLiteral("13:00"));
  DayTicked(QStringLiteral("Wednesday"), false);
  EXPECT_EQ(Pause(), 0);
  DayTicked(QStringLiteral("Wednesday"), true);
  // With Tuesday unticked the Wednesday pause still runs its 1800 steps, so only today's tick
  // counts.
  DayTicked(QStringLiteral("Tuesday"), false);
  EXPECT_EQ(Pause(), 30 * 60);
}

// Times that cannot bound a window switch the pause off with a warning instead of holding the run.
TEST_F(RunWaitsTest, TimesThatAreNoWindowSwitchThePauseOffWithAWarning) {
  // Equal times, out-of-range hours or minutes, non-digits and a four-digit 2500 all fail as a
  // window.
  const struct {
    const char* start;
    const char* end;
  } cases[] = {
      {"12:00", "12:00"}, {"25:99", "12:00"},  // read as text it would pause from midnight to noon
      {"08:00", "12:61"}, {"ab:cd", "12:00"}, {"08:00", "2500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "-" + c.end);
    now = QDateTime(kWednesday, QTime(9, 0));
    // Removing the day's log first means the warning read afterwards must come from this case; the
    // checkbox is re-ticked because each bad case clears it.
    QFile::remove(LogFileName(state.Program.LogFilePath, now.date()));
    ui.checks[QStringLiteral("CheckPauseTime")] = 1;
    Window(QString::fromLatin1(c.start), QString::fromLatin1(c.end));
    EXPECT_EQ(Pause(), 0);
    EXPECT_EQ(ui.checks[QStringLiteral("CheckPauseTime")], 0);
    QFile log(LogFileName(state.Program.LogFilePath, now.date()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll())
            .contains(QStringLiteral("You have enabled the pause timer, but the start and/or end times are "
                                     "not entered properly. The pause timer will be disabled")));
  }
}

// Pause stops right after the step that unticks or cancels, so both are polled between one-second
// steps, and the idle status and tooltip are restored either way.
TEST_F(RunWaitsTest, UntickingOrCancellingEndsThePauseWithinASecond) {
  Window(QStringLiteral("12:00"), QStringLiteral("13:00"));
  onStep = [&](int step) {
    if (step == 5) ui.checks[QStringLiteral("CheckPauseTime")] = 0;
  };
  EXPECT_EQ(Pause(), 5);

  ui.checks[QStringLiteral("CheckPauseTime")] = 1;
  onStep = [&](int step) {
    if (step == 3) state.Run.CancelFlag = true;
  };
  EXPECT_EQ(Pause(), 3);
  EXPECT_EQ(ui.status, QStringLiteral("Waiting for user input"));
  EXPECT_EQ(ui.toolTips[QStringLiteral("Button_Exit")], QStringLiteral("Exit"));
}

// Shows the remaining seconds before each 1000 ms step, from the typed value down to 1, keeps
// LoopDelayActive set throughout and returns true when the count finishes.
TEST_F(RunWaitsTest, LoopDelayCountsDownOneSecondAStep) {
  ui.texts[QStringLiteral("TextLoopDelay")] = QStringLiteral("5");
  int steps = 0;
  EXPECT_TRUE(CountDownLoopDelay(state, [&](int ms) {
    EXPECT_EQ(ms, 1000);
    EXPECT_TRUE(state.Run.LoopDelayActive);
    ++steps;
  }));
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(ui.statusHistory, QStringList({QStringLiteral("Waiting 5 second(s) before starting"),
                                           QStringLiteral("Waiting 4 second(s) before starting"),
                                           QStringLiteral("Waiting 3 second(s) before starting"),
                                           QStringLiteral("Waiting 2 second(s) before starting"),
                                           QStringLiteral("Waiting 1 second(s) before starting")}));
}

// Each rejected entry is replaced with 3 in the text box itself, then counted down as three steps.
TEST_F(RunWaitsTest, ALoopDelayThatIsNoPositiveNumberBecomesThree) {
  for (const char* typed : {"0", "", "-4", "abc"}) {
    ui.texts[QStringLiteral("TextLoopDelay")] = QString::fromLatin1(typed);
    int steps = 0;
    EXPECT_TRUE(CountDownLoopDelay(state, [&](int) { ++steps; }));
    EXPECT_EQ(steps, 3) << typed;
    EXPECT_EQ(ui.texts[QStringLiteral("TextLoopDelay")], QStringLiteral("3"));
  }
}

// An early end returns false, and the step that clears the flag or sets the cancel is the last one
// taken.
TEST_F(RunWaitsTest, ExitDuringTheCountdownEndsIt) {
  ui.texts[QStringLiteral("TextLoopDelay")] = QStringLiteral("10");
  int steps = 0;
  // Exit clears the countdown flag (closing the window does the same); a cancel ends it too.
  EXPECT_FALSE(CountDownLoopDelay(state, [&](int) {
    if (++steps == 2) state.Run.LoopDelayActive = false;
  }));
  EXPECT_EQ(steps, 2);
  steps = 0;
  EXPECT_FALSE(CountDownLoopDelay(state, [&](int) {
    if (++steps == 4) state.Run.CancelFlag = true;
  }));
  EXPECT_EQ(steps, 4);
}

}  // namespace
