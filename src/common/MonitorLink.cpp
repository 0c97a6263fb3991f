#include "common/MonitorLink.h"

#include <QElapsedTimer>
#include <cmath>

#include "common/EventLoopWait.h"
#include "common/StandardError.h"
#include "platform/monitor/MonitorBlock.h"
#include "platform/monitor/MonitorRecord.h"
#include "platform/monitor/MonitorTransport.h"

namespace amb {

namespace {

constexpr qint64 kAnswerWaitMs = 3000;
// The answer is looked for this often while it is awaited: each look pumps the window's events.
constexpr int kAnswerPollMs = 10;
constexpr float kHeartbeatSpacingSeconds = 4.0f;
constexpr qint64 kHeartbeatSpacingMs = 4000;
constexpr qint64 kPumpSpacingMs = 100;

}  // namespace

MonitorLink::MonitorLink(std::function<void()> pumpEvents, std::function<QTime()> clock)
    : pumpEvents_(std::move(pumpEvents)),
      clock_(std::move(clock)),
      transport_(std::make_unique<MonitorTransport>()),
      block_(std::make_unique<MonitorBlock>()) {
  transport_->SetReceiver([this](const MonitorMessage& message) { OnMessage(message); });
}

MonitorLink::~MonitorLink() = default;

void MonitorLink::InitMonitorMessages() {
  // The message names are fixed on the channel; nothing to register with the system here.
  monitorWindow_ = 0;
  monitorClientId_ = 0;
}

bool MonitorLink::RegisterWithMonitor(int32_t clientId, int32_t wParam, const QString& text,
                                      int32_t engineCode, const QString& serverName,
                                      const QString& databaseName, const QString& sqlLogin,
                                      const QString& sqlPassword) {
  if (monitorBusy_) return false;
  monitorBusy_ = true;
  monitorClientId_ = clientId;

  // The record must be in place before the monitor hears of us; it reads it on the registration.
  const MonitorRegistration registration{wParam,     clientId,     engineCode, text,
                                         serverName, databaseName, sqlLogin,   sqlPassword};
  if (!block_->WriteRecord(clientId, BuildMonitorRecord(registration)) && !block_->Fault().isEmpty() &&
      block_->Fault() != saidFault_) {
    saidFault_ = block_->Fault();
    WriteStandardError(QStringLiteral("Warning: ") + saidFault_);
  }

  awaitingAnswer_ = true;
  transport_->Broadcast({MonitorMessageId::RegisterMonitor, wParam, clientId});
  WaitForAnswer();
  const bool answered = !awaitingAnswer_;
  awaitingAnswer_ = false;

  monitorBusy_ = false;
  return answered;
}

void MonitorLink::WaitForAnswer() {
  // Measured on a monotonic timer, so a wait across midnight or a clock change still ends; a stop
  // ends it at once.
  QElapsedTimer waited;
  waited.start();
  while (awaitingAnswer_ && waited.elapsed() < kAnswerWaitMs && !StopSignalCame()) {
    // Every pass pumps: the answer arrives through the events.
    PumpEvents();
    if (PingDue()) NotifyMonitorRunning(0, 0);
    // Keeps the wait from spinning a processor while nothing arrives.
    if (awaitingAnswer_ && !SleepUnlessStopped(kAnswerPollMs, StopSignalCame)) return;
  }
}

void MonitorLink::OnMessage(const MonitorMessage& message) {
  if (!awaitingAnswer_ || message.Id != MonitorMessageId::ImTheMonitor) return;
  monitorWindow_ = message.WParam;
  awaitingAnswer_ = false;
}

void MonitorLink::NotifyMonitorRunning(int32_t clientId, int32_t wParam) {
  if (clientId != 0) monitorClientId_ = clientId;
  if (monitorWindow_ == 0 || monitorClientId_ == 0) return;
  transport_->Post({MonitorMessageId::ImRunning, wParam, monitorClientId_});
}

void MonitorLink::UnregisterFromMonitor(int32_t clientId) {
  if (monitorWindow_ != 0) {
    transport_->Post({MonitorMessageId::UnregisterMonitor, 0, clientId});
    monitorWindow_ = 0;
  }
  monitorClientId_ = 0;
}

void MonitorLink::MonitorHeartbeat() {
  // A run beats many times a document: the window is brought up to date at a pace a person can
  // read, so that laying out and painting its texts stays a small share of the run, and Exit and Esc
  // are still heard within a fraction of a second.
  if (!sincePump_.isValid() || sincePump_.elapsed() >= kPumpSpacingMs) PumpEvents();
  if (PingDue()) NotifyMonitorRunning(0, 0);
}

void MonitorLink::PumpEvents() {
  sincePump_.start();
  if (pumpEvents_) pumpEvents_();
}

bool MonitorLink::PingDue() {
  if (!clock_) {
    // The machine's clock is read on a monotonic timer: the local time of day would look up the
    // time zone at every heartbeat, and a clock set back could hold the pings off.
    if (sinceLastPing_.isValid() && sinceLastPing_.elapsed() <= kHeartbeatSpacingMs) return false;
    sinceLastPing_.start();
    return true;
  }
  // The absolute difference makes a jump over midnight count as a long gap.
  const float now = static_cast<float>(clock_().msecsSinceStartOfDay()) / 1000.0f;
  if (std::fabs(now - lastHeartbeatTime_) <= kHeartbeatSpacingSeconds) return false;
  lastHeartbeatTime_ = now;
  return true;
}

}  // namespace amb
