#include "platform/mail/SmtpMailer.h"

#include "platform/mail/SmtpExchange.h"

#include <curl/curl.h>

#include <QLocale>
#include <QUuid>
#include <cstring>
#include <mutex>

namespace amb::mail {

namespace {

const QString kSource = QStringLiteral("SmtpMailer");

struct UploadCursor {
  QByteArray Data;
  qsizetype Offset = 0;
  // The client was told the message ends here: it writes the end mark next, at once, and waits for
  // the server's answer.
  bool Ended = false;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* userData) {
  auto* cursor = static_cast<UploadCursor*>(userData);
  const qsizetype room = static_cast<qsizetype>(size * count);
  const qsizetype left = cursor->Data.size() - cursor->Offset;
  const qsizetype chunk = qMin(room, left);
  if (chunk <= 0) {
    cursor->Ended = true;
    return 0;
  }
  std::memcpy(buffer, cursor->Data.constData() + cursor->Offset, static_cast<size_t>(chunk));
  cursor->Offset += chunk;
  return static_cast<size_t>(chunk);
}

QString OneLine(const QString& value) {
  QString line = value;
  line.replace(QLatin1String("\r\n"), QLatin1String(" "));
  line.replace(u'\r', u' ');
  line.replace(u'\n', u' ');
  return line.trimmed();
}

bool IsAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 126) return false;
  return true;
}

// A header value in 7-bit form: as it is when it is plain ASCII, else one encoded word.
QByteArray HeaderText(const QString& value) {
  const QString line = OneLine(value);
  if (IsAscii(line)) return line.toLatin1();
  return "=?UTF-8?B?" + line.toUtf8().toBase64() + "?=";
}

QByteArray BodyText(const QString& body) {
  QString text = body;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  QByteArray wire = text.toUtf8();
  wire.replace("\n", "\r\n");
  if (!wire.endsWith("\r\n")) wire += "\r\n";
  return wire;
}

// Mail dates carry the zone as a numeric offset ("+0100"); a zone name such as "UTC" is obsolete
// form that readers may take for -0000, an unknown zone.
QByteArray DateHeader(const QDateTime& now) {
  const int offsetMinutes = now.offsetFromUtc() / 60;
  const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  const QString zone =
      QStringLiteral("%1%2%3").arg(offsetMinutes < 0 ? QLatin1String("-") : QLatin1String("+"),
                                   QString::number(magnitude / 60).rightJustified(2, u'0'),
                                   QString::number(magnitude % 60).rightJustified(2, u'0'));
  return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
         zone.toLatin1();
}

MailOutcome Failure(int number, const QString& description) {
  MailOutcome outcome;
  outcome.ErrorNumber = number;
  outcome.Source = kSource;
  outcome.Description = description;
  return outcome;
}

MailOutcome Stopped() {
  MailOutcome outcome = Failure(CURLE_ABORTED_BY_CALLBACK, QStringLiteral("The send was stopped"));
  outcome.Stopped = true;
  return outcome;
}

// The limit came while the client itself was still waiting: said as the client says its own.
MailOutcome TimedOut(int limitSeconds) {
  MailOutcome outcome = Failure(CURLE_OPERATION_TIMEDOUT,
                                QStringLiteral("The exchange timed out after %1 seconds").arg(limitSeconds));
  outcome.TimedOut = true;
  return outcome;
}

// How an exchange that did not end with the server's acceptance ended.
MailOutcome FailedOutcome(const ExchangeEnd& end, const char* errorText, int limitSeconds) {
  if (end.Stopped) return Stopped();
  if (end.TimedOut && end.Code != CURLE_OPERATION_TIMEDOUT) return TimedOut(limitSeconds);
  const QString detail = QString::fromUtf8(errorText).trimmed();
  MailOutcome outcome =
      Failure(end.Code, detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(end.Code)) : detail);
  outcome.TimedOut = end.TimedOut;
  return outcome;
}

// Whether the server may hold the message: it went whole, the end mark could be written after it,
// and no answer to it came. An answer that refused it, or an end mark that could not be written,
// leaves it unsent.
bool EndWentUnanswered(const UploadCursor& cursor, CURLcode code) {
  return cursor.Ended && code != CURLE_OK && code != CURLE_WEIRD_SERVER_REPLY && code != CURLE_SEND_ERROR;
}

}  // namespace

SmtpMailer::SmtpMailer() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int ExchangeLimitSeconds(const QString& text) {
  bool number = false;
  const int seconds = text.trimmed().toInt(&number);
  return number && seconds > 0 ? seconds : kExchangeLimitSeconds;
}

QString SmtpAddress(const QString& server) {
  const QString text = server.trimmed();
  if (text.isEmpty() || text.contains(u' ')) return QString();
  if (text.contains(QLatin1String("://"))) {
    const bool known = text.startsWith(QLatin1String("smtp://"), Qt::CaseInsensitive) ||
                       text.startsWith(QLatin1String("smtps://"), Qt::CaseInsensitive);
    return known ? text : QString();
  }
  // A bare host (or "[v6 address]") gets the standard port; "host:port" keeps its own.
  const bool hasPort = text.startsWith(u'[') ? text.contains(QLatin1String("]:")) : text.contains(u':');
  return QStringLiteral("smtp://") + text + (hasPort ? QString() : QStringLiteral(":25"));
}

bool IsPlainAddress(const QString& address) {
  if (address.isEmpty()) return false;
  for (QChar c : address)
    if (c.isSpace() || c == u'<' || c == u'>' || c.unicode() < 32) return false;
  return true;
}

QByteArray ComposeMessage(const MailMessage& message, const QDateTime& now) {
  QByteArray wire;
  wire += "Date: " + DateHeader(now) + "\r\n";
  wire += "From: <" + HeaderText(message.Sender) + ">\r\n";
  wire += "To: <" + HeaderText(message.Recipient) + ">\r\n";
  wire += "Subject: " + HeaderText(message.Subject) + "\r\n";
  wire += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@ambrellis>\r\n";
  wire += "MIME-Version: 1.0\r\n";
  wire += "Content-Type: text/plain; charset=UTF-8\r\n";
  wire += "Content-Transfer-Encoding: 8bit\r\n";
  wire += "\r\n";
  wire += BodyText(message.Body);
  return wire;
}

MailOutcome SmtpMailer::Send(const MailMessage& message) {
  const QString address = SmtpAddress(message.Server);
  if (address.isEmpty())
    return Failure(CURLE_URL_MALFORMAT, QStringLiteral("No mail server in \"%1\"").arg(message.Server));
  if (!IsPlainAddress(message.Sender))
    return Failure(CURLE_SEND_ERROR, QStringLiteral("Invalid sender address \"%1\"").arg(message.Sender));
  if (!IsPlainAddress(message.Recipient))
    return Failure(CURLE_SEND_ERROR,
                   QStringLiteral("Invalid recipient address \"%1\"").arg(message.Recipient));

  if (StopRequested && StopRequested()) return Stopped();

  CURL* curl = curl_easy_init();
  if (!curl) return Failure(CURLE_FAILED_INIT, QStringLiteral("The mail client could not be started"));

  UploadCursor cursor{ComposeMessage(message, QDateTime::currentDateTime()), 0};
  const QByteArray url = address.toUtf8();
  const QByteArray from = "<" + message.Sender.toUtf8() + ">";
  const QByteArray to = "<" + message.Recipient.toUtf8() + ">";
  curl_slist* recipients = curl_slist_append(nullptr, to.constData());
  char errorText[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(curl, CURLOPT_READDATA, &cursor);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(ConnectTimeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(TransferTimeoutSeconds));
  // The client's own wait for one answer would outlast the whole exchange's limit.
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(TransferTimeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

  const ExchangeEnd end = RunExchange(curl, TransferTimeoutSeconds, StopRequested);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);

  if (end.Code == CURLE_OK) return MailOutcome{true, 0, QString(), QString()};
  MailOutcome outcome = FailedOutcome(end, errorText, TransferTimeoutSeconds);
  outcome.Unconfirmed = EndWentUnanswered(cursor, end.Code);
  return outcome;
}

}  // namespace amb::mail
