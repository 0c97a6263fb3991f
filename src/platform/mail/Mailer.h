#pragma once
// The mail component as the program sees it: one message handed over with its sender, recipient,
// subject, body, format number and server, and an outcome that says whether it went out. Tests
// replace the SMTP client with a recording one or point it at a local sink.
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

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
  // The message went whole, its end included, and the server's answer to it never came: it may
  // have been delivered, so it is never sent again.
  bool Unconfirmed = false;
};

// A server that let a notice wait out its timeout is asked again only after a pause, so that a silent
// server does not cost a timeout per notice: its notices wait meanwhile, in their order, and are sent
// when it is asked again or at the end of the run or command.
struct NoticeOutbox {
  std::map<QString, QDeadlineTimer> Paused;  // by server: until when it is not asked
  std::vector<MailMessage> Waiting;
  // By server, what became of the notices that did not go out as they should.
  std::map<QString, int> Unsent;       // tried, and did not go out
  std::map<QString, int> Untried;      // never tried: the server let one wait out its limit again
  std::map<QString, int> Unconfirmed;  // sent whole, the server's answer never came
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  virtual MailOutcome Send(const MailMessage& message) = 0;

  // The notices of the run or command in hand that wait for their server, and what did not go out.
  NoticeOutbox Outbox;
};

}  // namespace amb::mail
