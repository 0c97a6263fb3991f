#pragma once
// A small SMTP server for tests: listens on a free local port in a thread of its own and records
// the envelope and the data of every message it accepts. It can refuse every message instead, or
// fall silent: never greet, or say nothing more after MAIL FROM, until the client goes away; or close
// every connection at once.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace amb::test {

struct SinkMessage {
  QString From;     // the MAIL FROM address, without angle brackets
  QStringList To;   // the RCPT TO addresses
  QByteArray Data;  // what came after DATA, dot-stuffing undone, without the final "."
  QString Header(const QString& name) const;  // the first header of that name, "" when none
  QString Body() const;                       // the text after the blank line, LF line ends
};

// How the sink answers a client.
enum class SinkManner {
  Accepting,
  Refusing,         // greets, then answers every MAIL FROM with 554
  NeverGreeting,    // takes the connection and says nothing
  SilentAfterMail,  // greets and answers EHLO, then says nothing from MAIL FROM on
  SilentOnce,       // takes the first connection and says nothing; accepts every later one
  Closing,          // closes every connection as soon as it has taken it
};

class SmtpSink {
 public:
  explicit SmtpSink(SinkManner manner = SinkManner::Accepting);
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int Port() const { return port_; }
  QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  std::vector<SinkMessage> Messages() const;
  int Connections() const { return connections_; }
  // Until a silent sink has fallen silent to a client (for a never-greeting one: taken its
  // connection); false after `milliseconds`.
  bool WaitUntilSilent(int milliseconds) const;

  // A local port that nothing listens on: a connection there is refused.
  static int ClosedPort();

 private:
  void Serve();
  void Converse(int client);
  void KeepSilent(int client);

  SinkManner manner_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> silent_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<SinkMessage> messages_;
  std::thread thread_;
};

}  // namespace amb::test
