#include "common/MonitorLink.h"

#include "platform/monitor/MonitorTransport.h"

namespace amb {

struct MonitorLink::Private {};

MonitorLink::MonitorLink(std::function<void()> pumpEvents, std::unique_ptr<MonitorTransport> transport)
    : pumpEvents_(std::move(pumpEvents)), transport_(std::move(transport)), d_(std::make_unique<Private>()) {}

MonitorLink::~MonitorLink() = default;

void MonitorLink::InitMonitorMessages() {
  monitorWindow_ = 0;
  monitorClientId_ = 0;
}

bool MonitorLink::RegisterWithMonitor(int32_t, int32_t, const QString&, int32_t, const QString&, const QString&,
                                      const QString&, const QString&) {
  return false;
}

void MonitorLink::NotifyMonitorRunning(int32_t, int32_t) {}

void MonitorLink::UnregisterFromMonitor(int32_t) { monitorClientId_ = 0; }

void MonitorLink::MonitorHeartbeat() {
  if (pumpEvents_) pumpEvents_();
}

}  // namespace amb
