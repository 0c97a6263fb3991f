/*
 * Runs the two waits of a pass, the pause window and the loop delay, by reading the window's boxes
 * through UiPort. Each second of waiting calls the given SleepStep and then checks CancelFlag, so
 * tests can drive the clock.
 */
#include "engine/runloop/RunWaits.h"

#include <QDateTime>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "engine/runloop/PauseTimeText.h"

namespace amb {

namespace {

const QString kPauseOption = QStringLiteral("CheckPauseTime");
const QString kPauseStart = QStringLiteral("TextPauseStart");
const QString kPauseEnd = QStringLiteral("TextPauseEnd");
const QString kPauseDays = QStringLiteral("TVPause");
const QString kExitButton = QStringLiteral("Button_Exit");

// The day names the pause-day tree is built with; read by the day of the week, so that the window
// works whatever language the system formats dates in.
QString WeekdayName(const QDate& day) {
  static const char* const kNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
  // dayOfWeek gives 1 for Monday through 7 for Sunday, and 0 for an invalid date, which yields an
  // empty name.
  const int n = day.dayOfWeek();
  return n >= 1 && n <= 7 ? QString::fromLatin1(kNames[n - 1]) : QString();
}

QString Normalised(UiPort& ui, const QString& box) {
  // The normalised text is written back so the box shows what the comparison uses.
  const QString text = NormalisePauseTime(ui.Text(box));
  ui.SetText(box, text);
  return text;
}

// Today's node of the pause-day tree unticked means no pause today; without such a node the
// window applies.
bool PauseAppliesToday(SharedState& state) {
  const QString today = WeekdayName(state.Now().date()).toUpper();
  UiPort& ui = *state.Ui;
  // Tree nodes count from 1; only a matching node that is unticked stops the pause.
  for (int i = 1; i <= ui.TreeNodeCount(kPauseDays); ++i)
    if (ui.TreeNodeText(kPauseDays, i).toUpper() == today && !ui.TreeNodeChecked(kPauseDays, i)) return false;
  return true;
}

// The times are compared as "HH:mm" text. Example: 09:00 to 17:00 is outside before 09:00 or from
// 17:00. 22:00 to 06:00 is outside only from 06:00 to before 22:00, so 23:15 pauses.
bool OutsideWindow(const QString& now, const QString& start, const QString& end) {
  if (start < end) return now >= end || now < start;
  return now >= end && now < start;
}

}  // namespace

void HonourPauseWindow(SharedState& state, const SleepStep& sleep) {
  if (!state.Ui || state.Ui->CheckValue(kPauseOption) != 1) return;
  UiPort& ui = *state.Ui;
  const QString end = Normalised(ui, kPauseEnd);
  const QString start = Normalised(ui, kPauseStart);
  // A text that is no time of day would open a window its text comparison cannot close.
  const bool entered = IsPauseTimeOfDay(start) && IsPauseTimeOfDay(end);
  // Both boxes empty also lands here, because then start equals end.
  if (start.isEmpty() != end.isEmpty() || start == end || !entered) {
    WriteLog(state, QStringLiteral(
                        "Warning: You have enabled the pause timer, but the start and/or end times are not "
                        "entered properly. The pause timer will be disabled"));
    WriteLog(state, DashLine());
    ui.SetCheckValue(kPauseOption, 0);
  }

  // The caption and tooltip are saved so they can be restored below, whether or not the pass
  // paused.
  const QString caption = ui.StatusText();
  const QString tip = ui.ToolTip(kExitButton);
  if (ui.CheckValue(kPauseOption) == 1 && !start.isEmpty() && !end.isEmpty() && PauseAppliesToday(state)) {
    do {
      const QString now = state.Now().toString(QStringLiteral("HH:mm"));
      if (OutsideWindow(now, start, end)) break;
      ui.SetStatusText(QStringLiteral("Paused until ") + end);
      ui.SetToolTip(kExitButton, QStringLiteral("Exit pausing"));
      sleep(1000);
      // Pumping events lets the user untick the option or cancel while paused; the loop condition
      // reads the option again.
      ui.PumpEvents();
      if (state.Run.CancelFlag) break;
    } while (ui.CheckValue(kPauseOption) == 1);
  }
  ui.SetStatusText(caption);
  ui.SetToolTip(kExitButton, tip);
}

bool CountDownLoopDelay(SharedState& state, const SleepStep& sleep) {
  // If anything clears this flag during the countdown, the delay ends early with false.
  state.Run.LoopDelayActive = true;
  UiPort* ui = state.Ui;
  double remaining = ui ? Val(ui->Text(QStringLiteral("TextLoopDelay"))) : 0;
  // The negated test also catches a value that is not a number.
  if (!(remaining > 0)) {
    if (ui) ui->SetText(QStringLiteral("TextLoopDelay"), QStringLiteral("3"));
    remaining = 3;
  }
  // A fraction rounds up in seconds waited: 2.5 becomes 1.5, then 0.5, then -0.5, which is three
  // sleeps.
  while (remaining > 0) {
    if (ui)
      ui->SetStatusText(QStringLiteral("Waiting %1 second(s) before starting").arg(FormatWhole(remaining)));
    MonitorHeartbeat(state);
    sleep(1000);
    remaining -= 1;
    // Checked after each sleep, so a cancel during the last second still returns false.
    if (state.Run.CancelFlag || !state.Run.LoopDelayActive) return false;
  }
  return true;
}

}  // namespace amb
