#pragma once
// A small SMTP server for tests: listens on a free local port in a thread of its own and records
// the envelope and the data of every message it accepts. It can refuse every message instead, or
// hold the client up at any step: never take the connection, never greet, say nothing more after the
// greeting, after MAIL FROM or after the message, until the client goes away; or answer a byte a
// second; or give its answer to a message only after a delay; or close every connection at once.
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
  Refusing,             // greets, then answers every MAIL FROM with 554
  RefusingMessage,      // takes every message after DATA, and answers it with 554
  NeverAccepting,       // listens, but its queue of connections is full: a connection never completes
  NeverGreeting,        // takes the connection and says nothing
  SilentAfterGreeting,  // greets, then says nothing
  SilentAfterMail,      // greets and answers EHLO, then says nothing from MAIL FROM on
  SilentAfterMessage,   // takes the message after DATA, then says nothing
  LateFinalAnswer,      // takes the message after DATA and accepts it only after `LateAnswerDelay`;
                        // it takes each connection as it comes meanwhile
  Dripping,             // answers as an accepting one, a byte a second
  SilentOnce,           // takes the first connection and says nothing; accepts every later one
  Closing,              // closes every connection as soon as it has taken it
};

class SmtpSink {
 public:
  explicit SmtpSink(SinkManner manner = SinkManner::Accepting);
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // How long a late-answering sink waits before it accepts a message it has taken.
  void SetLateAnswerDelay(int milliseconds) { lateAnswerMs_ = milliseconds; }

  int Port() const { return port_; }
  QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  std::vector<SinkMessage> Messages() const;
  int Connections() const { return connections_; }
  // Until a sink that holds clients up holds one (a never-accepting one: at once; a never-greeting
  // one: once it took the connection; a dripping one: once it began an answer; a late-answering one:
  // once it took a message); false after `milliseconds`.
  bool WaitUntilSilent(int milliseconds) const;

  // A local port that nothing listens on: a connection there is refused.
  static int ClosedPort();

 private:
  void Serve();
  void Converse(int client);
  void KeepSilent(int client);
  void Reply(int client, const QByteArray& text);
  void Keep(const SinkMessage& message);
  void AnswerLate(int client);

  SinkManner manner_;
  int listener_ = -1;
  int port_ = 0;
  int filler_ = -1;  // a never-accepting sink's own connection, which fills its queue
  std::atomic<bool> stop_{false};
  std::atomic<bool> silent_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> lateAnswerMs_{65000};
  mutable std::mutex mutex_;
  std::vector<SinkMessage> messages_;
  std::thread thread_;
  std::vector<std::thread> conversations_;  // a late-answering sink's, one a connection
};

}  // namespace amb::test
