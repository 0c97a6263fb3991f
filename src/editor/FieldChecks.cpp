/*
 * Backs the editor's field checks. CheckTemplateLevel may first show a notice, remembered through
 * the settings store, and then brings an out-of-range level back to the last level and reports it.
 * DayCountText rewrites a day count. SendTestMessage runs its checks in a fixed order and, once
 * the user agrees, hands off to SendWhileBusy, which marks the window busy, sends through the
 * shared mail component, puts the window back and reports the outcome. Every callback in
 * TestMessageView is optional and is skipped when unset.
 */
#include "editor/FieldChecks.h"

#include <QLocale>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "platform/mail/Mailer.h"

namespace amb {

namespace {

// Section and key of the flag that records the primary-library notice as shown. It reads as "0" by
// default and is written as "1" once the notice has been shown.
const QString kGeneral = QStringLiteral("General");
const QString kNoticeShown = QStringLiteral("WSWarning");

// Without a session library collection this counts as none, so the notice stays hidden.
int ReachableLibraries(const SharedState& state) {
  return state.Session.LibsObject ? state.Session.LibsObject->Count() : 0;
}

void PrimaryLibraryNotice(SharedState& state) {
  if (!state.Settings || ReachableLibraries(state) <= 1) return;
  // Any stored value other than zero means the notice was already shown.
  if (Val(state.Settings->GetSetting(kProductName, kGeneral, kNoticeShown, QStringLiteral("0"))) != 0) return;
  ShowMessage(state,
              QStringLiteral("Notice: In order to be able to automatically populate the Author's or Typist's "
                             "workspace with folders, the user's primary library must be specified in each "
                             "library; otherwise, Ambrellis will be unable to locate the correct workspace."),
              BoxIcon::Information);
  // Saved only after the message, so every later call stops at the check above.
  state.Settings->SaveSetting(kProductName, kGeneral, kNoticeShown, QStringLiteral("1"));
}

// Returns only the start of the message; CheckTemplateLevel appends the last level and the closing
// parenthesis. WorkspaceTypist leaves the switch and takes the final return.
QString LevelMessageStart(LevelField field) {
  switch (field) {
    case LevelField::EmailLevel:
      return QStringLiteral(
          "Error: You cannot select a Email Folder Level that is higher than the last node (");
    case LevelField::WorkspaceAuthor:
      return QStringLiteral(
          "Error: You cannot select a Workspace Level for the Author that is higher than the last node (");
    case LevelField::WorkspaceTypist:
      break;
  }
  return QStringLiteral(
      "Error: You cannot select a Workspace Level for the Typist that is higher than the last node (");
}

// Lets the window process pending events so that status and busy changes show. Does nothing
// without a UI port.
void Pump(SharedState& state) {
  if (state.Ui) state.Ui->PumpEvents();
}

// The test message from the user's own address to itself.
mail::MailMessage TestMessage(const SharedState& state, const QString& address, const QString& server) {
  mail::MailMessage message;
  message.Sender = address;
  message.Recipient = address;
  message.Subject = QStringLiteral("Test Ambrellis EMail Message");
  message.Body = QStringLiteral("Test Ambrellis Email Message sent ") +
                 QLocale::system().toString(state.Now().date(), QLocale::LongFormat);
  message.Format = 1;
  message.Server = server;
  return message;
}

// Sends the test message, the window showing that it is busy meanwhile, and says how it went.
TestMessageResult SendWhileBusy(SharedState& state, const QString& address, const QString& server,
                                const TestMessageView& view, const QString& status) {
  // Puts back the status text read in SendTestMessage before its checks and clears the busy state.
  // Each outcome below calls it once.
  const auto restore = [&] {
    if (view.SetStatus) view.SetStatus(status);
    if (view.Busy) view.Busy(false);
    Pump(state);
  };
  if (view.SetStatus) view.SetStatus(QStringLiteral("Sending test email..."));
  if (view.Busy) view.Busy(true);
  // Events are pumped before Send so that the busy status is shown while the message goes out.
  Pump(state);
  const mail::MailOutcome outcome = state.Mail->Send(TestMessage(state, address, server));
  // A stop is no fault of the server's: the stop's own end closes the editor.
  if (outcome.Stopped) {
    WriteLog(
        state,
        QStringLiteral("Warning: The send of the test email to %1 at %2 was stopped").arg(address, server));
    restore();
    return TestMessageResult::Stopped;
  }
  // Not a failure to send: the message may well arrive, and sending it again could give two.
  if (outcome.Unconfirmed) {
    const QString text = QStringLiteral(
                             "The test email to %1 at %2 was sent, but the server did not confirm it "
                             "(%3). Check your inbox (%1) to see if the test message arrived")
                             .arg(address, server, outcome.Description);
    WriteLog(state, QStringLiteral("Warning: ") + text);
    ShowMessage(state, text, BoxIcon::Exclamation);
    restore();
    return TestMessageResult::Unconfirmed;
  }
  // The outcome is neither stopped, unconfirmed nor sent: the component's error number, source and
  // description are logged before the general message.
  if (!outcome.Sent) {
    LogError(state, outcome.ErrorNumber, outcome.Source, outcome.Description);
    const QString text = QStringLiteral("An error occurred attempting to send the test email to ") + address +
                         QStringLiteral(" at ") + server;
    WriteLog(state, text);
    ShowMessage(state, text, BoxIcon::Exclamation);
    restore();
    return TestMessageResult::Failed;
  }
  // On success the window is restored before the message box. On the warning and failure paths
  // above it is restored after the box.
  restore();
  ShowMessage(state,
              QStringLiteral("The test email appears to have been sucessfully sent. Check your inbox (") +
                  address + QStringLiteral(") to see if the test message arrived"),
              BoxIcon::Information);
  return TestMessageResult::Sent;
}

}  // namespace

int CheckTemplateLevel(SharedState& state, LevelField field, int chosen, int levelCount) {
  // Only workspace fields with a non-zero level may show the notice; zero leaves the feature off.
  if (field != LevelField::EmailLevel && chosen != 0) PrimaryLibraryNotice(state);
  // A levelCount of 0 lets any choice pass. For example, chosen 5 on a 3-level template is logged
  // and shown as "...last node (3)" and 3 is returned.
  if (levelCount == 0 || chosen <= levelCount) return chosen;
  const QString message = LevelMessageStart(field) + FormatWhole(levelCount) + u')';
  WriteLog(state, message);
  WriteLog(state, DashLine());
  ShowMessage(state, message, BoxIcon::Exclamation);
  return levelCount;
}

QString DayCountText(const QString& text, const QString& emptyDefault) {
  // An empty text takes the default only when a default is given. Otherwise it too goes through
  // Val and FormatWhole.
  if (text.isEmpty() && !emptyDefault.isEmpty()) return emptyDefault;
  return FormatWhole(Val(text));
}

TestMessageResult SendTestMessage(SharedState& state, const QString& server, const TestMessageView& view) {
  if (!state.Program.MailAvailable || !state.Mail) {
    ShowMessage(state,
                QStringLiteral("Warning: The necessary email component TrelMail.dll is not installed on this "
                               "computer - notification emails cannot be sent until this component is "
                               "installed."),
                BoxIcon::Exclamation);
    return TestMessageResult::NoComponent;
  }
  // Read before any check so that SendWhileBusy can restore it.
  const QString status = view.StatusText ? view.StatusText() : QString();
  if (server.isEmpty()) {
    ShowMessage(state, QStringLiteral("Please specify a valid EMail Server first!"), BoxIcon::Exclamation);
    // Returns the user to the server field to type one.
    if (view.FocusServer) view.FocusServer();
    return TestMessageResult::NoServer;
  }
  // The current user's address from the library is both the sender and the recipient of the test.
  const QString address = state.Library.UserEmailAddress;
  if (address.isEmpty()) {
    ShowMessage(
        state,
        QStringLiteral("Notice: your email address is not specified in the EMAIL_ADDRESS column in the "
                       "People table - you will not be able to send notification emails until your "
                       "email address is specified"),
        BoxIcon::Information);
    return TestMessageResult::NoAddress;
  }
  // Any answer but Yes ends without sending.
  if (ShowMessage(state,
                  QStringLiteral("Do you want to send a test message to ") + address +
                      QStringLiteral(" on server ") + server + u'?',
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return TestMessageResult::Declined;
  return SendWhileBusy(state, address, server, view, status);
}

}  // namespace amb
