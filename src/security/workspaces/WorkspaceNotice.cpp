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

// Never sent again: the server may have delivered it.
void NoteUnconfirmed(SharedState& state, const mail::MailMessage& message, const QString& why) {
  WriteLog(state,
           QStringLiteral("Warning: Email to %1 on server %2 was sent; the server did not confirm it (%3)")
               .arg(message.Recipient, message.Server, why));
  WriteLog(state, DashLine());
  ++Outbox(state).Unconfirmed[message.Server];
}

void NoteUntried(SharedState& state, const mail::MailMessage& message) {
  WriteLog(state,
           QStringLiteral("Warning: Email to %1 on server %2 was not tried: the server let an email "
                          "wait out the time limit once more as the waiting emails were sent at the end")
               .arg(message.Recipient, message.Server));
  WriteLog(state, DashLine());
  ++Outbox(state).Untried[message.Server];
}

void Wait(SharedState& state, const mail::MailMessage& message) {
  WriteLog(state, QStringLiteral("Email to %1 on server %2 waits: the server let an earlier email of this "
                                 "pass wait out the time limit and is asked again after a pause")
                      .arg(message.Recipient, message.Server));
  WriteLog(state, DashLine());
  Outbox(state).Waiting.push_back(message);
}

// How a try ended: the notice may wait for another try (it went nowhere and the server let it wait
// out the time limit), and the server may have let it wait out the limit, whatever became of it.
struct TryEnd {
  bool Again = false;
  bool ServerSilent = false;
};

// A notice that went whole is never tried again, whether or not its answer came. One that the server
// let wait out the time limit before its end waits for another try, unless this was its last; the
// server is then paused.
TryEnd TrySend(SharedState& state, const mail::MailMessage& message, bool lastTry) {
  WriteLog(state, QStringLiteral("Sending email to %1 on server %2").arg(message.Recipient, message.Server));
  const mail::MailOutcome outcome = state.Mail->Send(message);
  if (outcome.Sent) {
    WriteLog(state, DashLine());
    return {};
  }
  const bool timedOut = outcome.TimedOut && !outcome.Stopped;
  if (timedOut) Outbox(state).Paused[message.Server] = QDeadlineTimer(kSilentServerPauseMs);
  if (outcome.Unconfirmed) {
    NoteUnconfirmed(state, message, outcome.Description);
    return {false, timedOut};
  }
  if (!timedOut || lastTry) {
    NoteUnsent(state, message, outcome.Description);
    return {false, timedOut};
  }
  WriteLog(state, QStringLiteral("Warning: Email to %1 on server %2 was not sent (%3); the server is asked "
                                 "again in %4 seconds")
                      .arg(message.Recipient, message.Server, outcome.Description,
                           QString::number(kSilentServerPauseMs / 1000)));
  WriteLog(state, DashLine());
  return {true, true};
}

// The waiting notices of `server` (of every server when empty) whose pause is over, in their order.
// At the end, the pause notwithstanding, each is tried once in turn until its server lets one wait out
// the time limit again: the server's others are then not tried.
void SendWaiting(SharedState& state, const QString& server, bool atEnd) {
  std::vector<mail::MailMessage> waiting = std::exchange(Outbox(state).Waiting, {});
  std::vector<mail::MailMessage> still;
  QStringList silentAtEnd;
  for (const mail::MailMessage& message : waiting) {
    if (!server.isEmpty() && message.Server != server) {
      still.push_back(message);
    } else if (atEnd && silentAtEnd.contains(message.Server)) {
      NoteUntried(state, message);
    } else if (!atEnd && Paused(state, message.Server)) {
      still.push_back(message);
    } else {
      const TryEnd end = TrySend(state, message, atEnd);
      if (end.Again) still.push_back(message);
      if (atEnd && end.ServerSilent) silentAtEnd << message.Server;
    }
  }
  Outbox(state).Waiting = std::move(still);
}

// One closing line per server and fate, said in the log and on standard error.
void SayCounts(SharedState& state, const std::map<QString, int>& counts, const QString& form) {
  for (const auto& [server, count] : counts) {
    const QString text = form.arg(QString::number(count), server);
    LogWithDash(state, text);
    WriteStandardError(text);
  }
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
  if (TrySend(state, message, false).Again) Outbox(state).Waiting.push_back(message);
}

void FinishWorkspaceNotices(SharedState& state) {
  if (!state.Mail) return;
  // Paused or not: this is the last chance the notices have.
  SendWaiting(state, QString(), true);
  const mail::NoticeOutbox& outbox = Outbox(state);
  SayCounts(state, outbox.Unsent,
            QStringLiteral("Warning: %1 email notice(s) were not sent through server %2 (the log names each "
                           "recipient)"));
  SayCounts(state, outbox.Untried,
            QStringLiteral("Warning: %1 email notice(s) were not tried through server %2: it let an email "
                           "wait out the time limit once more as the waiting emails were sent at the end "
                           "(the log names each recipient)"));
  SayCounts(state, outbox.Unconfirmed,
            QStringLiteral("Warning: %1 email notice(s) were sent through server %2; the server did not "
                           "confirm them, and they are not sent again (the log names each recipient)"));
  Outbox(state) = {};
}

}  // namespace amb
