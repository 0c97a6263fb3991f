/*
 * Waits a given time while looking at a stop test every 20 ms: with an application object the
 * event loop runs until a one-shot timer or the polling timer quits it, otherwise the thread
 * sleeps in slices. The state-bound waits build their test from the shared state, the second
 * adding the cancel flag.
 */
#include "common/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "common/CancelFlag.h"
#include "platform/host/StopSignals.h"

namespace amb {

namespace {

// How often a wait looks at the stop: far within the second a stop may take.
constexpr int kStopLookMs = 20;

}  // namespace

bool SleepUnlessStopped(int milliseconds, const StopTest& stopped) {
  // A negative time counts as zero: the loop then looks at the stop once and returns true.
  const QDeadlineTimer deadline(std::max(milliseconds, 0));
  for (;;) {
    if (stopped && stopped()) return false;
    const qint64 left = deadline.remainingTime();
    if (left <= 0) return true;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kStopLookMs)));
  }
}

bool WaitInEventLoop(int milliseconds, const StopTest& stopped) {
  if (stopped && stopped()) return false;
  if (milliseconds <= 0) return true;
  if (!QCoreApplication::instance()) return SleepUnlessStopped(milliseconds, stopped);
  QEventLoop loop;
  bool stoppedDuring = false;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (!stopped || !stopped()) return;
    stoppedDuring = true;
    loop.quit();
  });
  look.start(kStopLookMs);
  loop.exec();
  // A stop raised after the last look still makes the answer false.
  return !stoppedDuring && !(stopped && stopped());
}

bool StopSignalCame() {
  return host::FirstStopSignal() != 0;
}

bool WaitUnlessStopped(const SharedState& state, int milliseconds) {
  return WaitInEventLoop(milliseconds, [&state] { return StopRequested(state); });
}

bool WaitUnlessCancelled(const SharedState& state, int milliseconds) {
  return WaitInEventLoop(milliseconds, [&state] { return StopRequested(state) || state.Run.CancelFlag; });
}

}  // namespace amb
