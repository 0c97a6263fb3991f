#pragma once
// A small SMTP server for tests: listens on a free local port in a thread of its own and records
// the envelope and the data of every message it accepts. It can refuse every message instead.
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

class SmtpSink {
 public:
  // With refuse set, the sink greets and then answers every MAIL FROM with 554.
  explicit SmtpSink(bool refuse = false);
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int Port() const { return port_; }
  QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  std::vector<SinkMessage> Messages() const;

  // A local port that nothing listens on: a connection there is refused.
  static int ClosedPort();

 private:
  void Serve();
  void Converse(int client);

  bool refuse_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<SinkMessage> messages_;
  std::thread thread_;
};

}  // namespace amb::test
