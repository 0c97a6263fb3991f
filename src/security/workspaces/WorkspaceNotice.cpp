// Sending the notices of workspace subscriptions, with the pause a silent server is given.
#include "security/workspaces/WorkspaceNotice.h"

#include <utility>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/StandardError.h"
#include "common/TextSemantics.h"
#include "platform/mail/Mailer.h"

namespace amb {

namespace {

mail::NoticeOutbox& Outbox(SharedState& state) {
  return state.Mail->Outbox;
}

bool Paused(SharedState& state, const QString& server) {
  const auto& paused = Outbox(state).Paused;
  const auto it = paused.find(server);
  return it != paused.end() && !it->second.hasExpired();
}

void NoteUnsent(SharedState& state, const mail::MailMessage& message, const QString& why) {
  WriteLog(state, QStringLiteral("Warning: Unable to send email to %1 on server %2 (%3)")
                      .arg(message.Recipient, message.Server, why));
  WriteLog(state, DashLine());
  ++Outbox(state).Unsent[message.Server];
}

void Wait(SharedState& state, const mail::MailMessage& message) {
  WriteLog(state, QStringLiteral("Email to %1 on server %2 waits: the server did not answer an earlier email "
                                 "of this run and is asked again after a pause")
                      .arg(message.Recipient, message.Server));
  WriteLog(state, DashLine());
  Outbox(state).Waiting.push_back(message);
}

// A send comes to its end, sent or not, or the server lets it wait out its timeout. Then, unless it was
// the notice's last try, the server is paused and the caller keeps the notice waiting; on its last try
// the notice is not sent.
enum class SendEnd { Ended, TimedOut };

SendEnd TrySend(SharedState& state, const mail::MailMessage& message, bool lastTry) {
  WriteLog(state, QStringLiteral("Sending email to %1 on server %2").arg(message.Recipient, message.Server));
  const mail::MailOutcome outcome = state.Mail->Send(message);
  if (outcome.Sent) {
    WriteLog(state, DashLine());
    return SendEnd::Ended;
  }
  const bool timedOut = outcome.TimedOut && !outcome.Stopped;
  if (!timedOut || lastTry) {
    NoteUnsent(state, message, outcome.Description);
    return timedOut ? SendEnd::TimedOut : SendEnd::Ended;
  }
  Outbox(state).Paused[message.Server] = QDeadlineTimer(kSilentServerPauseMs);
  WriteLog(state, QStringLiteral("Warning: Email to %1 on server %2 was not sent (%3); the server is asked "
                                 "again in %4 seconds")
                      .arg(message.Recipient, message.Server, outcome.Description,
                           QString::number(kSilentServerPauseMs / 1000)));
  WriteLog(state, DashLine());
  return SendEnd::TimedOut;
}

// The waiting notices of `server` (of every server when empty) whose pause is over, in their order.
// At the end, every one is tried once, but a server that lets one wait out its timeout again is asked
// no more: its others are not sent.
void SendWaiting(SharedState& state, const QString& server, bool atEnd) {
  std::vector<mail::MailMessage> waiting = std::exchange(Outbox(state).Waiting, {});
  std::vector<mail::MailMessage> still;
  QStringList silentAtEnd;
  for (const mail::MailMessage& message : waiting) {
    if (!server.isEmpty() && message.Server != server) {
      still.push_back(message);
    } else if (atEnd && silentAtEnd.contains(message.Server)) {
      NoteUnsent(state, message, QStringLiteral("the server did not answer again at the end of the run"));
    } else if (!atEnd && Paused(state, message.Server)) {
      still.push_back(message);
    } else if (TrySend(state, message, atEnd) == SendEnd::TimedOut) {
      if (atEnd) {
        silentAtEnd << message.Server;
      } else {
        still.push_back(message);
      }
    }
  }
  Outbox(state).Waiting = std::move(still);
}

}  // namespace

void SendWorkspaceNotice(SharedState& state, const QString& recipient, const QString& kindWord,
                         const QString& workspaceItem, const QString& workspaceName) {
  const QString server = state.Rules.EmailServer;
  if (!state.Program.MailAvailable || !state.Mail || recipient.isEmpty() || server.isEmpty()) return;
  mail::MailMessage message;
  message.Sender = state.Library.UserEmailAddress;
  message.Recipient = recipient;
  message.Subject = QStringLiteral("New workspace subscription");
  message.Body = QStringLiteral("You have been subscribed to %1 \"%2\" in workspace \"%3\"")
                     .arg(kindWord, workspaceItem, workspaceName);
  message.Format = 1;
  message.Server = server;
  // The notices that waited for the server go before this one.
  if (!Paused(state, server)) SendWaiting(state, server, false);
  if (Paused(state, server)) return Wait(state, message);
  if (TrySend(state, message, false) == SendEnd::TimedOut) Outbox(state).Waiting.push_back(message);
}

void FinishWorkspaceNotices(SharedState& state) {
  if (!state.Mail) return;
  // Paused or not: this is the last chance the notices have.
  SendWaiting(state, QString(), true);
  for (const auto& [server, count] : Outbox(state).Unsent) {
    const QString text = QStringLiteral(
                             "Warning: %1 email notice(s) were not sent through server %2 (the log "
                             "names each recipient)")
                             .arg(QString::number(count), server);
    LogWithDash(state, text);
    WriteStandardError(text);
  }
  Outbox(state) = {};
}

}  // namespace amb
