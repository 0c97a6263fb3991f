#include "security/workspaces/WorkspaceNotice.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "platform/mail/Mailer.h"

namespace amb {

void SendWorkspaceNotice(SharedState& state, const QString& recipient, const QString& kindWord,
                         const QString& workspaceItem, const QString& workspaceName) {
  const QString server = state.Rules.EmailServer;
  if (!state.Program.MailAvailable || !state.Mail || recipient.isEmpty() || server.isEmpty()) return;
  if (state.Mail->SilentServers.contains(server)) {
    WriteLog(state,
             QStringLiteral("Warning: Unable to send email to %1 on server %2 (the server did not answer "
                            "an earlier email of this run)")
                 .arg(recipient, server));
    WriteLog(state, DashLine());
    return;
  }
  WriteLog(state, QStringLiteral("Sending email to %1 on server %2").arg(recipient, server));
  mail::MailMessage message;
  message.Sender = state.Library.UserEmailAddress;
  message.Recipient = recipient;
  message.Subject = QStringLiteral("New workspace subscription");
  message.Body = QStringLiteral("You have been subscribed to %1 \"%2\" in workspace \"%3\"")
                     .arg(kindWord, workspaceItem, workspaceName);
  message.Format = 1;
  message.Server = server;
  const mail::MailOutcome outcome = state.Mail->Send(message);
  if (outcome.TimedOut) state.Mail->SilentServers << server;
  if (!outcome.Sent)
    WriteLog(state, QStringLiteral("Warning: Unable to send email to %1 on server %2 (%3)")
                        .arg(recipient, server, outcome.Description));
  WriteLog(state, DashLine());
}

}  // namespace amb
