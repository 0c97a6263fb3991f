/*
 * Carries monitor messages as text lines over one QLocalSocket. EncodeMonitorMessage and
 * DecodeMonitorMessage map between a MonitorMessage and a line, and MonitorTransport owns the
 * socket. Broadcast opens a connection when none is open and queues the line in pending_, which
 * SendPending writes once the socket reports it is connected. Post only uses a connection that is
 * already open. Incoming bytes are cut into lines by ReadMessages, decoded and handed to the
 * receiver. pending_ and the long-line flag belong to one connection and are reset with it.
 */
#include "platform/monitor/MonitorTransport.h"

#include <QLocalSocket>
#include <array>

namespace amb {

namespace {

constexpr qsizetype kMaxLineLength = 255;

// Indexed by MonitorMessageId, so this order must match the enum's: ImRunning is 0 and PauseResume
// is 4.
constexpr std::array<const char*, 5> kMessageNames = {"Trel_IM_RUNNING", "Trel_REGISTER_MONITOR",
                                                      "Trel_UNREGISTER_MONITOR", "Trel_IM_THE_MONITOR",
                                                      "Trel_PAUSERESUME"};

}  // namespace

QByteArray MonitorMessageName(MonitorMessageId id) {
  return QByteArray(kMessageNames[static_cast<size_t>(id)]);
}

QByteArray EncodeMonitorMessage(const MonitorMessage& message) {
  return MonitorMessageName(message.Id) + ' ' + QByteArray::number(message.WParam) + ' ' +
         QByteArray::number(message.LParam) + '\n';
}

std::optional<MonitorMessage> DecodeMonitorMessage(QByteArrayView line) {
  // trimmed() drops a trailing LF or CR LF. A doubled blank yields an empty part, which fails the
  // count or the number parse below. For example, "Trel_IM_RUNNING 5 7\n" gives three parts: Id
  // ImRunning, WParam 5 and LParam 7.
  const QList<QByteArray> parts = line.toByteArray().trimmed().split(' ');
  if (parts.size() != 3) return std::nullopt;
  MonitorMessage message;
  bool known = false;
  for (size_t i = 0; i < kMessageNames.size() && !known; ++i) {
    if (parts[0] == kMessageNames[i]) {
      message.Id = static_cast<MonitorMessageId>(i);
      known = true;
    }
  }
  bool wOk = false;
  bool lOk = false;
  message.WParam = parts[1].toLongLong(&wOk);
  message.LParam = parts[2].toLongLong(&lOk);
  if (!known || !wOk || !lOk) return std::nullopt;
  return message;
}

QString MonitorChannelName() {
  const QString name = qEnvironmentVariable("AMBRELLIS_MONITOR_CHANNEL");
  return name.isEmpty() ? QStringLiteral("TrelMonitor") : name;
}

MonitorTransport::MonitorTransport(QString channelName) : channelName_(std::move(channelName)) {}

MonitorTransport::~MonitorTransport() = default;

void MonitorTransport::SetReceiver(Receiver receiver) {
  receiver_ = std::move(receiver);
}

void MonitorTransport::Broadcast(const MonitorMessage& message) {
  if (!socket_ || socket_->state() == QLocalSocket::UnconnectedState) Connect();
  Send(message);
}

void MonitorTransport::Post(const MonitorMessage& message) {
  Send(message);
}

void MonitorTransport::Connect() {
  pending_.clear();
  skippingLongLine_ = false;
  // The handlers capture this and live as long as the socket, which socket_ owns. A new socket
  // starts a new stream, which is why pending_ and the long-line flag are cleared first.
  socket_ = std::make_unique<QLocalSocket>();
  QLocalSocket* socket = socket_.get();
  QObject::connect(socket, &QLocalSocket::connected, socket, [this] { SendPending(); });
  QObject::connect(socket, &QLocalSocket::readyRead, socket, [this] { ReadMessages(); });
  QObject::connect(socket, &QLocalSocket::disconnected, socket, [this] { pending_.clear(); });
  socket->connectToServer(channelName_);
}

void MonitorTransport::Send(const MonitorMessage& message) {
  // A posted message to a window that is gone is lost; so is one without a connection here.
  if (!socket_ || socket_->state() == QLocalSocket::UnconnectedState) return;
  // While the socket is still connecting, the line waits in pending_. The connected handler writes
  // it, and a disconnect discards it.
  pending_ += EncodeMonitorMessage(message);
  SendPending();
}

void MonitorTransport::SendPending() {
  if (!socket_ || socket_->state() != QLocalSocket::ConnectedState || pending_.isEmpty()) return;
  socket_->write(pending_);
  socket_->flush();
  pending_.clear();
}

void MonitorTransport::ReadMessages() {
  QLocalSocket* socket = socket_.get();
  // Reads while a whole line is buffered, or while more than 255 bytes are waiting without one.
  // This way a line too long to be a message is drained in pieces instead of waiting for its LF.
  while (socket->canReadLine() || socket->bytesAvailable() > kMaxLineLength) {
    // A 255-byte line with its LF (256 bytes) comes back whole. Anything longer comes back without
    // its LF and counts as part of a long line.
    const QByteArray line = socket->readLine(kMaxLineLength + 2);
    const bool complete = line.endsWith('\n');
    // An over-long line is read in pieces; all of them are dropped, up to its end.
    const bool partOfLongLine = skippingLongLine_ || !complete;
    skippingLongLine_ = !complete;
    if (partOfLongLine) continue;
    const std::optional<MonitorMessage> message = DecodeMonitorMessage(line);
    if (message && receiver_) receiver_(*message);
  }
}

}  // namespace amb
