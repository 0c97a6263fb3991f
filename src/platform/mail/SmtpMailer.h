#pragma once
// The mail component: sends one plain-text message per call to an SMTP server with libcurl. The
// server text of the settings names the host and, after a colon, the port.
#include <QByteArray>
#include <QDateTime>
#include <functional>

#include "platform/mail/Mailer.h"

namespace amb::mail {

// The whole exchange's limit unless the environment names another.
constexpr int kExchangeLimitSeconds = 60;

// The whole exchange's limit a text names (AMBRELLIS_MAIL_TIME_LIMIT, so that tests need not wait a
// minute for a silent server): a whole number of seconds from 1, else the usual limit.
int ExchangeLimitSeconds(const QString& text);

class SmtpMailer : public Mailer {
 public:
  SmtpMailer();
  MailOutcome Send(const MailMessage& message) override;

  // How long a server may take to answer the connection (its greeting included), and the whole
  // exchange, in seconds.
  int ConnectTimeoutSeconds = 10;
  int TransferTimeoutSeconds = kExchangeLimitSeconds;
  // Asked about ten times a second, from a thread of its own, while the send runs: true ends the send
  // at once, as stopped. The program's stop signals answer it; none means a send always runs to its
  // end or its timeout.
  std::function<bool()> StopRequested;
};

// The server's address for the client: "smtp://host:port" (port 25 unless the text names one);
// empty when the text names no host.
QString SmtpAddress(const QString& server);

// The message as it goes over the wire after DATA: headers, a blank line and the body with CRLF line
// ends. Line breaks in header values become blanks, so no value can add a header of its own.
QByteArray ComposeMessage(const MailMessage& message, const QDateTime& now);

// True when the text can stand in an envelope: not empty, no blanks, line breaks or angle brackets.
bool IsPlainAddress(const QString& address);

}  // namespace amb::mail
