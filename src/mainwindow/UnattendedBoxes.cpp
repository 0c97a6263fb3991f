#include "mainwindow/UnattendedBoxes.h"

#include "common/Log.h"
#include "common/SharedState.h"

namespace amb {

namespace {

QString OneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return text;
}

const char* AnswerName(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok:
      return "OK";
    case BoxAnswer::Yes:
      return "Yes";
    case BoxAnswer::No:
      return "No";
    case BoxAnswer::Retry:
      return "Retry";
    case BoxAnswer::Cancel:
      break;
  }
  return "Cancel";
}

// A warning line, so that the log keeps it whether or not verbose logging is on.
void LogUnshown(SharedState& state, const QString& what, const QString& text) {
  WriteLog(state, QStringLiteral("Warning: Unattended run - %1 not shown: %2").arg(what, OneLine(text)));
}

}  // namespace

BoxAnswer UnattendedDialogs::MessageBox(const MessageBoxRequest& request) {
  // A question nobody answered is neither Yes nor No: Cancel, so that no choice is stored on the
  // user's behalf (such as declining a reminder for good).
  const BoxAnswer answer =
      request.buttons == BoxButtons::YesNo ? BoxAnswer::Cancel : ClosedAnswer(request.buttons);
  LogUnshown(state_, QStringLiteral("box (answer %1)").arg(QLatin1String(AnswerName(answer))), request.text);
  // Whoever scheduled the run reads its output and exit code, not the log.
  if (request.icon == BoxIcon::Critical || request.icon == BoxIcon::Exclamation)
    WriteStandardError(OneLine(request.text));
  return answer;
}

std::optional<QString> UnattendedDialogs::InputBox(const QString& prompt, const QString&, const QString&) {
  LogUnshown(state_, QStringLiteral("input box"), prompt);
  return std::nullopt;
}

std::optional<QString> UnattendedDialogs::PasswordBox(const QString& prompt, const QString&, const QString&) {
  LogUnshown(state_, QStringLiteral("password box"), prompt);
  return std::nullopt;
}

std::optional<QString> UnattendedDialogs::OpenFile(const FileDialogRequest& request) {
  LogUnshown(state_, QStringLiteral("file dialog"), request.title);
  return std::nullopt;
}

std::optional<QString> UnattendedDialogs::SaveFile(const FileDialogRequest& request) {
  LogUnshown(state_, QStringLiteral("file dialog"), request.title);
  return std::nullopt;
}

std::optional<QString> UnattendedDialogs::ChooseFolder(const FileDialogRequest& request) {
  LogUnshown(state_, QStringLiteral("folder dialog"), request.title);
  return std::nullopt;
}

UnattendedBoxes::UnattendedBoxes(SharedState& state, bool unattended)
    : state_(state), dialogs_(state), active_(unattended) {
  if (!active_) return;
  previous_ = state_.Dialog;
  state_.Dialog = &dialogs_;
}

UnattendedBoxes::~UnattendedBoxes() {
  if (active_ && state_.Dialog == &dialogs_) state_.Dialog = previous_;
}

}  // namespace amb
