#pragma once
// The mail component as the program sees it: one message handed over with its sender, recipient,
// subject, body, format number and server, and an outcome that says whether it went out. Tests
// replace the SMTP client with a recording one or point it at a local sink.
#include <QString>
#include <QStringList>

namespace amb::mail {

struct MailMessage {
  QString Sender;
  QString Recipient;
  QString Subject;
  QString Body;
  int Format = 1;  // 1: plain text, the only form the program sends
  // The mail server: "host", "host:port" or an smtp:// or smtps:// address; port 25 when none is given.
  QString Server;
};

// A send that failed carries the error as the component reports it: a number, the component's name
// as its source and a description that names the server's answer where there was one.
struct MailOutcome {
  bool Sent = false;
  int ErrorNumber = 0;
  QString Source;
  QString Description;
  bool Stopped = false;   // the program was asked to stop and ended the send before its end
  bool TimedOut = false;  // the server did not answer in time
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  virtual MailOutcome Send(const MailMessage& message) = 0;

  // Servers that let a notice of the run in hand wait out its timeout: the run's later notices skip
  // them, as each would wait as long. The run clears the list when it starts.
  QStringList SilentServers;
};

}  // namespace amb::mail
