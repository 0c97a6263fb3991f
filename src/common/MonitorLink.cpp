#include "common/MonitorLink.h"

#include <QElapsedTimer>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/monitor/MonitorBlock.h"
#include "platform/monitor/MonitorRecord.h"
#include "platform/monitor/MonitorTransport.h"

namespace amb {

namespace {

constexpr qint64 kAnswerWaitMs = 3000;
constexpr float kHeartbeatSpacingSeconds = 4.0f;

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
  block_->WriteRecord(clientId, BuildMonitorRecord(registration));

  awaitingAnswer_ = true;
  transport_->Broadcast({MonitorMessageId::RegisterMonitor, wParam, clientId});
  WaitForAnswer();
  const bool answered = !awaitingAnswer_;
  awaitingAnswer_ = false;

  monitorBusy_ = false;
  return answered;
}

void MonitorLink::WaitForAnswer() {
  // Measured on a monotonic timer, so a wait across midnight or a clock change still ends.
  QElapsedTimer waited;
  waited.start();
  while (awaitingAnswer_ && waited.elapsed() < kAnswerWaitMs) {
    MonitorHeartbeat();
    // Keeps the wait from spinning a processor while nothing arrives.
    if (awaitingAnswer_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
  if (pumpEvents_) pumpEvents_();
  // The absolute difference makes a jump over midnight count as a long gap.
  const float now = SecondsSinceMidnight();
  if (std::fabs(now - lastHeartbeatTime_) > kHeartbeatSpacingSeconds) {
    lastHeartbeatTime_ = now;
    NotifyMonitorRunning(0, 0);
  }
}

float MonitorLink::SecondsSinceMidnight() const {
  const QTime now = clock_ ? clock_() : QTime::currentTime();
  return static_cast<float>(now.msecsSinceStartOfDay()) / 1000.0f;
}

}  // namespace amb
