#pragma once
// The local message channel between this instance and the monitor program, standing in for the
// monitor's registered window messages. Any program that speaks it can be the monitor.
//
// Rendezvous: the monitor listens on a QLocalServer named "TrelMonitor". The environment variable
// AMBRELLIS_MONITOR_CHANNEL, when set, names another server (so that test monitors running side by
// side do not meet).
//
// Framing: one message per line of ASCII text,
//     <message name> SP <wParam> SP <lParam> LF
// the parameters as signed decimal integers, for example "Trel_REGISTER_MONITOR 120 1193046\n".
// The message names are the five of the monitor: "Trel_IM_RUNNING", "Trel_REGISTER_MONITOR",
// "Trel_UNREGISTER_MONITOR", "Trel_IM_THE_MONITOR" and "Trel_PAUSERESUME". Lines that do not parse,
// carry another name or run past 255 bytes are ignored.
//
// Conversation (this instance on the left; the client id stands for this instance's main window:
// any 32-bit number unique among the running instances):
//   -> connect to the monitor's server, then "Trel_REGISTER_MONITOR <wParam> <client id>"
//      (the registration every monitor would hear; nothing happens when none listens)
//   <- "Trel_IM_THE_MONITOR <the monitor's window id> <anything>" on the same connection
//   -> "Trel_IM_RUNNING <wParam> <client id>" and "Trel_UNREGISTER_MONITOR 0 <client id>", sent to
//      the monitor's window over the connection that carried its answer
// Every message is fire-and-forget, like a posted window message: one that cannot be delivered,
// because no monitor listens or its connection has closed, is dropped without notice. "Trel_PAUSERESUME"
// is known by name but neither side sends it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;

namespace amb {

enum class MonitorMessageId { ImRunning, RegisterMonitor, UnregisterMonitor, ImTheMonitor, PauseResume };

struct MonitorMessage {
  MonitorMessageId Id = MonitorMessageId::ImRunning;
  int64_t WParam = 0;
  int64_t LParam = 0;
};

QByteArray MonitorMessageName(MonitorMessageId id);
// One line of the channel, with its LF.
QByteArray EncodeMonitorMessage(const MonitorMessage& message);
// A line as it arrived, LF or CR LF included or not; nothing when it is not a message.
std::optional<MonitorMessage> DecodeMonitorMessage(QByteArrayView line);
// The monitor's server name on this machine.
QString MonitorChannelName();

class MonitorTransport {
 public:
  using Receiver = std::function<void(const MonitorMessage&)>;

  explicit MonitorTransport(QString channelName = MonitorChannelName());
  ~MonitorTransport();
  MonitorTransport(const MonitorTransport&) = delete;
  MonitorTransport& operator=(const MonitorTransport&) = delete;

  // Every message that arrives is handed here while the program's events are pumped.
  void SetReceiver(Receiver receiver);
  // Reaches whichever monitor listens; connects first when no connection is open.
  void Broadcast(const MonitorMessage& message);
  // Reaches the monitor that answered, over the connection open to it.
  void Post(const MonitorMessage& message);

 private:
  void Connect();
  void Send(const MonitorMessage& message);
  void SendPending();
  void ReadMessages();

  QString channelName_;
  std::unique_ptr<QLocalSocket> socket_;
  QByteArray pending_;
  bool skippingLongLine_ = false;
  Receiver receiver_;
};

}  // namespace amb
