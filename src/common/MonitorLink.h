#pragma once
// The link to the separate monitor program: a registration record in a named shared block, a
// registration that waits up to three seconds for the monitor's answer, and a heartbeat that keeps
// the program responsive (it pumps the window's events at most every 100 ms, the wait on every pass)
// and pings the monitor at most every four seconds.
//
// Everything runs on the one user-interface thread. The answer is seen only while a registration
// waits, through the events that the waiting heartbeat pumps; the channel and the block are described
// in platform/monitor (MonitorTransport.h, MonitorBlock.h, MonitorRecord.h).
#include <QElapsedTimer>
#include <QString>
#include <QTime>
#include <cstdint>
#include <functional>
#include <memory>

namespace amb {

class MonitorTransport;
class MonitorBlock;
struct MonitorMessage;

class MonitorLink {
 public:
  // pumpEvents hands pending window events to their handlers; clock gives the local time of day the
  // ping spacing is measured in (a monotonic timer when empty). The monitor is reached over the channel
  // that MonitorChannelName() names.
  explicit MonitorLink(std::function<void()> pumpEvents, std::function<QTime()> clock = {});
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
  void OnMessage(const MonitorMessage& message);
  void WaitForAnswer();
  void PumpEvents();
  // Whether the next ping is due, and if so, its time taken as the last ping's.
  bool PingDue();

  std::function<void()> pumpEvents_;
  std::function<QTime()> clock_;
  std::unique_ptr<MonitorTransport> transport_;
  std::unique_ptr<MonitorBlock> block_;
  int64_t monitorWindow_ = 0;
  int32_t monitorClientId_ = 0;
  bool monitorBusy_ = false;
  bool awaitingAnswer_ = false;
  QString saidFault_;  // the block's fault, said once
  float lastHeartbeatTime_ = 0;
  // The spacing of the pings when no clock was given; not started before the first ping.
  QElapsedTimer sinceLastPing_;
  // Since the events were last pumped; not started before the first pump.
  QElapsedTimer sincePump_;
};

}  // namespace amb
