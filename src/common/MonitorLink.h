#pragma once
// The link to the separate monitor program: a registration record in a named shared-memory block,
// a registration that waits up to three seconds for the monitor's answer, and a heartbeat that
// keeps the program responsive and pings the monitor at most every four seconds.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace amb {

class MonitorTransport;

class MonitorLink {
 public:
  // pumpEvents hands pending window events to their handlers; the transport carries the messages
  // (the default is the local channel of platform/monitor).
  explicit MonitorLink(std::function<void()> pumpEvents, std::unique_ptr<MonitorTransport> transport = {});
  ~MonitorLink();
  MonitorLink(const MonitorLink&) = delete;
  MonitorLink& operator=(const MonitorLink&) = delete;

  void InitMonitorMessages();
  bool RegisterWithMonitor(int32_t clientId, int32_t wParam, const QString& text, int32_t engineCode,
                           const QString& serverName, const QString& databaseName, const QString& sqlLogin,
                           const QString& sqlPassword);
  void NotifyMonitorRunning(int32_t clientId, int32_t wParam);
  void UnregisterFromMonitor(int32_t clientId);
  void MonitorHeartbeat();

  int64_t MonitorWindow() const { return monitorWindow_; }
  int32_t MonitorClientId() const { return monitorClientId_; }

 private:
  struct Private;
  std::function<void()> pumpEvents_;
  std::unique_ptr<MonitorTransport> transport_;
  int64_t monitorWindow_ = 0;
  int32_t monitorClientId_ = 0;
  std::unique_ptr<Private> d_;
};

}  // namespace amb
