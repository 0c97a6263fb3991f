/*
 * A loopback SMTP server for tests. The constructor takes a free port and, unless the sink never
 * accepts, starts Serve on its own thread. Serve accepts clients and hands each to Converse,
 * inline or, for a late-answering sink, on a thread of its own. Converse reads CRLF lines through
 * LineReader, answers each verb as the manner dictates, and stores each message through Keep under
 * `mutex_`. `silent_` is set wherever the sink begins holding a client up. `stop_`, set by the
 * destructor, ends every waiting loop so the threads can be joined.
 */
#include "SmtpSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <chrono>
#include <optional>

namespace amb::test {

namespace {

// Binding port 0 lets the system choose a free port, which getsockname then reads back; on failure
// it returns -1 and `port` is left alone.
int ListenOnFreePort(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// Reads one CRLF-ended line from the client; nothing when the client went away or stayed silent.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  std::optional<QByteArray> Next() {
    for (;;) {
      // Lines already buffered are returned before waiting again, since one recv may bring several
      // lines or only part of one.
      const qsizetype end = buffer_.indexOf("\r\n");
      if (end >= 0) {
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 2);
        return line;
      }
      pollfd wait{fd_, POLLIN, 0};
      // Waits at most ten seconds for more bytes; a timeout or error ends the reading as if the
      // client had left.
      if (::poll(&wait, 1, 10000) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t got = ::recv(fd_, chunk, sizeof(chunk), 0);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, got);
    }
  }

 private:
  int fd_;
  QByteArray buffer_;
};

// What came after DATA up to the lone ".", dot-stuffing undone; nothing when the client went away.
std::optional<QByteArray> ReadData(LineReader& reader) {
  QByteArray data;
  while (auto line = reader.Next()) {
    // A lone "." ends the data; a line starting ".." loses one dot, so "..x" is kept as ".x", and
    // every kept line gets its CRLF back.
    if (*line == ".") return data;
    data += (line->startsWith("..") ? line->mid(1) : *line) + "\r\n";
  }
  return std::nullopt;
}

// A listener whose queue of connections holds one of its own and takes no more: the system leaves a
// client's connection unanswered.
int FillQueue(int listener, int port) {
  // Serve never runs for this sink, so this connection stays in the queue, which a backlog of 0
  // holds at about one entry; the connect result is not checked.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  ::listen(listener, 0);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  return fd;
}

QString AngleAddress(const QByteArray& argument) {
  // When there is no '<', the search for '>' starts from 0.
  const qsizetype open = argument.indexOf('<');
  const qsizetype close = argument.indexOf('>', open + 1);
  // Without brackets it takes the trimmed text after the first ':', e.g. "FROM: a@b" gives "a@b";
  // with no ':' it takes the whole argument.
  if (open < 0 || close < 0) return QString::fromUtf8(argument.mid(argument.indexOf(':') + 1).trimmed());
  return QString::fromUtf8(argument.mid(open + 1, close - open - 1));
}

}  // namespace

QString SinkMessage::Header(const QString& name) const {
  const QString text = QString::fromUtf8(Data);
  // The header block ends at the first blank line; with none, left(-1) keeps the whole text. The
  // match ignores case, so "subject: Hi" answers Header("Subject") with "Hi".
  const QString head = text.left(text.indexOf(QLatin1String("\r\n\r\n")));
  for (const QString& line : head.split(QLatin1String("\r\n")))
    if (line.startsWith(name + u':', Qt::CaseInsensitive)) return line.mid(name.size() + 1).trimmed();
  return QString();
}

QString SinkMessage::Body() const {
  const QString text = QString::fromUtf8(Data);
  const qsizetype blank = text.indexOf(QLatin1String("\r\n\r\n"));
  // The body starts after the 4-character blank line and is empty when there is none.
  QString body = blank < 0 ? QString() : text.mid(blank + 4);
  body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return body;
}

SmtpSink::SmtpSink(SinkManner manner) : manner_(manner) {
  listener_ = ListenOnFreePort(&port_);
  if (listener_ < 0) return;
  // No serving thread; the sink counts as holding clients up from the start.
  if (manner_ == SinkManner::NeverAccepting) {
    filler_ = FillQueue(listener_, port_);
    silent_ = true;
    return;
  }
  thread_ = std::thread([this] { Serve(); });
}

SmtpSink::~SmtpSink() {
  // Each loop sees `stop_` within about 50 ms. Serve is joined before the conversation threads,
  // since only Serve adds to them, and before the listener it polls is closed.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (std::thread& conversation : conversations_) conversation.join();
  if (filler_ >= 0) ::close(filler_);
  if (listener_ >= 0) ::close(listener_);
}

std::vector<SinkMessage> SmtpSink::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

bool SmtpSink::WaitUntilSilent(int milliseconds) const {
  const QDeadlineTimer deadline(milliseconds);
  // Checks the flag every 10 ms.
  while (!silent_) {
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int SmtpSink::ClosedPort() {
  int port = 0;
  const int fd = ListenOnFreePort(&port);
  // Closing the listener leaves the port with nothing listening on it.
  if (fd >= 0) ::close(fd);
  return port;
}

void SmtpSink::Serve() {
  while (!stop_) {
    pollfd wait{listener_, POLLIN, 0};
    // The short poll keeps `stop_` seen soon while no client comes.
    if (::poll(&wait, 1, 50) <= 0) continue;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    // A client after one waiting for its late answer is not kept waiting for it.
    if (manner_ == SinkManner::LateFinalAnswer) {
      conversations_.emplace_back([this, client] {
        Converse(client);
        ::close(client);
      });
      continue;
    }
    // Outside the late-answering manner, clients are served one at a time; a later one waits in
    // the queue.
    Converse(client);
    ::close(client);
  }
}

// Reads and drops what the client sends, answering nothing, until it goes away or the sink ends.
void SmtpSink::KeepSilent(int client) {
  silent_ = true;
  while (!stop_) {
    pollfd wait{client, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0) continue;
    char chunk[4096];
    // A recv of 0 means the client closed its end.
    if (::recv(client, chunk, sizeof(chunk), 0) <= 0) return;
  }
}

// A dripping sink sends each answer a byte a second, as long as the sink lasts.
void SmtpSink::Reply(int client, const QByteArray& text) {
  // `text` may hold inner CRLFs, as EHLO's two-line answer does; only the final one is added here.
  const QByteArray line = text + "\r\n";
  if (manner_ != SinkManner::Dripping) {
    ::send(client, line.constData(), static_cast<size_t>(line.size()), MSG_NOSIGNAL);
    return;
  }
  silent_ = true;
  for (char byte : line) {
    if (::send(client, &byte, 1, MSG_NOSIGNAL) != 1) return;
    // Twenty 50 ms ticks make the second per byte, with `stop_` checked at each tick.
    for (int tick = 0; tick < 20 && !stop_; ++tick)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (stop_) return;
  }
}

// Waits out the delay, or the sink's end, before the answer that accepts the message.
void SmtpSink::AnswerLate(int client) {
  silent_ = true;
  // The delay is read when the message arrives, so SetLateAnswerDelay counts until then; the
  // default is 65 s.
  for (QDeadlineTimer deadline(lateAnswerMs_.load()); !deadline.hasExpired() && !stop_;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Reply(client, "250 OK queued");
}

void SmtpSink::Keep(const SinkMessage& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back(message);
}

void SmtpSink::Converse(int client) {
  // Every connection is counted from 1, closed ones too, which is how SilentOnce picks out its
  // first.
  const int connection = ++connections_;
  if (manner_ == SinkManner::Closing) return;
  if (manner_ == SinkManner::NeverGreeting || (manner_ == SinkManner::SilentOnce && connection == 1))
    return KeepSilent(client);
  LineReader reader(client);
  Reply(client, "220 sink ESMTP ready");
  if (manner_ == SinkManner::SilentAfterGreeting) return KeepSilent(client);
  SinkMessage message;
  while (auto line = reader.Next()) {
    // The verb is the first four characters in upper case; mid(5) skips "MAIL " or "RCPT ", so
    // "MAIL FROM:<a@b>" records "a@b".
    const QByteArray verb = line->left(4).toUpper();
    if (verb == "EHLO") {
      Reply(client, "250-sink\r\n250 8BITMIME");
    } else if (verb == "HELO" || verb == "NOOP") {
      Reply(client, "250 OK");
    } else if (verb == "MAIL") {
      if (manner_ == SinkManner::SilentAfterMail) return KeepSilent(client);
      // A refusing sink keeps the connection open and reads the next command.
      if (manner_ == SinkManner::Refusing) {
        Reply(client, "554 5.7.1 Relay refused");
        continue;
      }
      // Each MAIL starts a fresh message, dropping the recipients gathered so far.
      message = SinkMessage{};
      message.From = AngleAddress(line->mid(5));
      Reply(client, "250 OK");
    } else if (verb == "RCPT") {
      message.To << AngleAddress(line->mid(5));
      Reply(client, "250 OK");
    } else if (verb == "DATA") {
      Reply(client, "354 End data with <CR><LF>.<CR><LF>");
      const auto data = ReadData(reader);
      // A client that leaves during the data leaves no message.
      if (!data) return;
      message.Data = *data;
      // Kept before any answer, so refused, silent and late-answering manners still record the
      // message.
      Keep(message);
      if (manner_ == SinkManner::SilentAfterMessage) return KeepSilent(client);
      if (manner_ == SinkManner::LateFinalAnswer) {
        AnswerLate(client);
        continue;
      }
      if (manner_ == SinkManner::RefusingMessage) {
        Reply(client, "554 5.6.0 Message refused");
        continue;
      }
      Reply(client, "250 OK queued");
    } else if (verb == "RSET") {
      message = SinkMessage{};
      Reply(client, "250 OK");
    } else if (verb == "QUIT") {
      Reply(client, "221 Bye");
      return;
    } else {
      Reply(client, "502 Command not implemented");
    }
  }
}

}  // namespace amb::test
