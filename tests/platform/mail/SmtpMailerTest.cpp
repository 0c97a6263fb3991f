// The SMTP client against a local sink: what reaches the server, what the server refuses, a server
// that holds the send up at any step, and a stop during a send.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimeZone>
#include <atomic>
#include <chrono>
#include <thread>

#include "SmtpSink.h"
#include "platform/mail/SmtpMailer.h"

namespace amb::mail {
namespace {

MailMessage Message(const QString& server) {
  MailMessage message;
  message.Sender = QStringLiteral("admin@example.com");
  message.Recipient = QStringLiteral("jsmith@example.com");
  message.Subject = QStringLiteral("New workspace subscription");
  message.Body = QStringLiteral("You have been subscribed to Folder \"Lease\" in workspace \"My Folders\"");
  message.Server = server;
  return message;
}

TEST(SmtpMailer, DeliversEnvelopeSubjectAndBodyToTheServer) {
  test::SmtpSink sink;
  SmtpMailer mailer;
  const MailOutcome outcome = mailer.Send(Message(sink.Server()));
  ASSERT_TRUE(outcome.Sent) << outcome.Description.toStdString();

  const auto messages = sink.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].From, "admin@example.com");
  EXPECT_EQ(messages[0].To, QStringList{"jsmith@example.com"});
  EXPECT_EQ(messages[0].Header("Subject"), "New workspace subscription");
  EXPECT_EQ(messages[0].Header("To"), "<jsmith@example.com>");
  EXPECT_EQ(messages[0].Body(), "You have been subscribed to Folder \"Lease\" in workspace \"My Folders\"\n");
}

TEST(SmtpMailer, BodyLinesAndTextBeyondAsciiArriveUnchanged) {
  test::SmtpSink sink;
  SmtpMailer mailer;
  MailMessage message = Message(sink.Server());
  message.Subject = QStringLiteral("Dossier Müller");
  message.Body = QStringLiteral("first\n.second starts with a dot\r\nthird é");
  ASSERT_TRUE(mailer.Send(message).Sent);

  const auto messages = sink.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Body(), QStringLiteral("first\n.second starts with a dot\nthird é\n"));
  EXPECT_EQ(messages[0].Header("Subject"),
            "=?UTF-8?B?" + QStringLiteral("Dossier Müller").toUtf8().toBase64() + "?=");
}

TEST(SmtpMailer, LineBreaksInValuesAddNoHeaderAndNoRecipient) {
  test::SmtpSink sink;
  SmtpMailer mailer;
  MailMessage message = Message(sink.Server());
  message.Subject = QStringLiteral("Hello\r\nBcc: other@example.com");
  ASSERT_TRUE(mailer.Send(message).Sent);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].Header("Bcc"), "");
  EXPECT_EQ(sink.Messages()[0].Header("Subject"), "Hello Bcc: other@example.com");

  message.Recipient = QStringLiteral("jsmith@example.com>\r\nRCPT TO:<other@example.com");
  const MailOutcome outcome = mailer.Send(message);
  EXPECT_FALSE(outcome.Sent);
  EXPECT_TRUE(outcome.Description.startsWith("Invalid recipient address"));
  EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST(SmtpMailer, RefusingOrMissingServerIsAReportedFailure) {
  test::SmtpSink refusing(test::SinkManner::Refusing);
  SmtpMailer mailer;
  const struct {
    QString server;
  } cases[] = {{refusing.Server()},
               {QStringLiteral("127.0.0.1:%1").arg(test::SmtpSink::ClosedPort())},
               {QString()},
               {QStringLiteral("ftp://127.0.0.1")}};
  for (const auto& c : cases) {
    const MailOutcome outcome = mailer.Send(Message(c.server));
    EXPECT_FALSE(outcome.Sent) << c.server.toStdString();
    EXPECT_NE(outcome.ErrorNumber, 0) << c.server.toStdString();
    EXPECT_EQ(outcome.Source, "SmtpMailer");
    EXPECT_FALSE(outcome.Description.isEmpty()) << c.server.toStdString();
    EXPECT_FALSE(outcome.Unconfirmed) << c.server.toStdString();
  }
  EXPECT_TRUE(refusing.Messages().empty());

  // A message the server answers with a refusal went whole, and is not sent: nothing is in doubt.
  test::SmtpSink refusingMessage(test::SinkManner::RefusingMessage);
  const MailOutcome outcome = mailer.Send(Message(refusingMessage.Server()));
  EXPECT_FALSE(outcome.Sent);
  EXPECT_FALSE(outcome.TimedOut);
  EXPECT_FALSE(outcome.Unconfirmed);
}

// Every step at which a server can hold a send up: the connection, the greeting, a command, the
// answer to the message (never given, or given late), and answers that come a byte a second. Where
// the message went whole before the server fell silent, it may have been delivered.
const struct {
  const char* step;
  test::SinkManner manner;
  bool messageWent;
} kHoldingServers[] = {{"connection never taken", test::SinkManner::NeverAccepting, false},
                       {"no greeting", test::SinkManner::NeverGreeting, false},
                       {"silent after the greeting", test::SinkManner::SilentAfterGreeting, false},
                       {"silent after MAIL FROM", test::SinkManner::SilentAfterMail, false},
                       {"silent after the message", test::SinkManner::SilentAfterMessage, true},
                       {"the answer to the message late", test::SinkManner::LateFinalAnswer, true},
                       {"a byte a second", test::SinkManner::Dripping, false}};

// A stop asked for while the server holds the send up ends it, before the program's own time limits
// would (the time it takes is StopBench's); a stop asked for before a send sends nothing.
TEST(SmtpMailer, AStopEndsTheSendAtEveryStep) {
  for (const auto& held : kHoldingServers) {
    SCOPED_TRACE(held.step);
    test::SmtpSink sink(held.manner);
    std::atomic<bool> stop{false};
    SmtpMailer mailer;
    mailer.StopRequested = [&stop] { return stop.load(); };
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> stoppedAt{0};
    std::thread stopper([&] {
      EXPECT_TRUE(sink.WaitUntilSilent(20000));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      stoppedAt = clock.elapsed();
      stop = true;
    });
    MailOutcome outcome = mailer.Send(Message(sink.Server()));
    const qint64 endedAt = clock.elapsed();
    stopper.join();
    EXPECT_LT(endedAt - stoppedAt, 10000) << "a hang guard";
    EXPECT_FALSE(outcome.Sent);
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_EQ(outcome.Description, "The send was stopped");
    EXPECT_EQ(outcome.Unconfirmed, held.messageWent);
    EXPECT_EQ(sink.Messages().size(), held.messageWent ? 1u : 0u);

    outcome = mailer.Send(Message(sink.Server()));
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_FALSE(outcome.Unconfirmed);
  }
}

// Without a stop, a send to a server that holds it forever ends at its time limits (the bound, ten
// times those, is a hang guard), as a failure that says it timed out.
TEST(SmtpMailer, AHoldingServerCostsTheSendNoMoreThanItsTimeLimit) {
  for (const auto& held : kHoldingServers) {
    SCOPED_TRACE(held.step);
    test::SmtpSink sink(held.manner);
    SmtpMailer mailer;
    mailer.ConnectTimeoutSeconds = 1;
    mailer.TransferTimeoutSeconds = 2;
    QElapsedTimer clock;
    clock.start();
    const MailOutcome outcome = mailer.Send(Message(sink.Server()));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(outcome.Sent);
    EXPECT_FALSE(outcome.Stopped);
    EXPECT_TRUE(outcome.TimedOut);
    EXPECT_EQ(outcome.ErrorNumber, 28);  // the client's "timed out"
    EXPECT_TRUE(outcome.Description.contains("timed out", Qt::CaseInsensitive) ||
                outcome.Description.contains("timeout", Qt::CaseInsensitive))
        << outcome.Description.toStdString();
    EXPECT_EQ(outcome.Unconfirmed, held.messageWent);
    EXPECT_EQ(sink.Messages().size(), held.messageWent ? 1u : 0u);
  }
}

TEST(SmtpMailer, ServerTextNamesHostAndPort) {
  const struct {
    const char* server;
    const char* address;
  } cases[] = {
      {"mail.example.com", "smtp://mail.example.com:25"},
      {" mail.example.com:2525 ", "smtp://mail.example.com:2525"},
      {"smtp://mail.example.com:587", "smtp://mail.example.com:587"},
      {"SMTPS://mail.example.com", "SMTPS://mail.example.com"},
      {"[::1]", "smtp://[::1]:25"},
      {"[::1]:2525", "smtp://[::1]:2525"},
      {"", ""},
      {"mail example", ""},
      {"http://mail.example.com", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SmtpAddress(c.server), c.address) << c.server;
}

TEST(SmtpMailer, DateHeaderGivesTheZoneAsANumericOffset) {
  const struct {
    int OffsetSeconds;
    const char* Expected;
  } cases[] = {
      {0, "Date: Fri, 11 Dec 2026 17:26:12 +0000\r\n"},
      {3600, "Date: Fri, 11 Dec 2026 17:26:12 +0100\r\n"},
      {-(5 * 3600 + 30 * 60), "Date: Fri, 11 Dec 2026 17:26:12 -0530\r\n"},
  };
  for (const auto& c : cases) {
    const QDateTime now(QDate(2026, 12, 11), QTime(17, 26, 12), QTimeZone(c.OffsetSeconds));
    const QByteArray wire = ComposeMessage(Message(QStringLiteral("localhost")), now);
    EXPECT_TRUE(wire.startsWith(c.Expected)) << wire.left(40).toStdString();
  }
}

}  // namespace
}  // namespace amb::mail
