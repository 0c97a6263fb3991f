#include "HeadlessPorts.h"

namespace amb::dmsim::tool {

namespace {

BoxAnswer DefaultAnswer(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok:
    case BoxButtons::OkCancel:
      return BoxAnswer::Ok;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel:
      return BoxAnswer::Yes;
    case BoxButtons::RetryCancel:
      return BoxAnswer::Cancel;
  }
  return BoxAnswer::Cancel;
}

QString AnswerName(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok:
      return QStringLiteral("OK");
    case BoxAnswer::Cancel:
      return QStringLiteral("Cancel");
    case BoxAnswer::Yes:
      return QStringLiteral("Yes");
    case BoxAnswer::No:
      return QStringLiteral("No");
    case BoxAnswer::Retry:
      return QStringLiteral("Retry");
  }
  return QString();
}

}  // namespace

BoxAnswer DefaultAnswerDialogs::MessageBox(const MessageBoxRequest& request) {
  const BoxAnswer answer = DefaultAnswer(request.buttons);
  last_ = request.text;
  QString text = request.text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out_ << text;
  if (request.buttons != BoxButtons::Ok) out_ << " -> " << AnswerName(answer);
  out_ << "\n";
  out_.flush();
  return answer;
}

std::optional<QString> DefaultAnswerDialogs::InputBox(const QString& prompt, const QString&,
                                                      const QString& defaultText) {
  out_ << prompt << " -> " << defaultText << "\n";
  return defaultText;
}

std::optional<QString> DefaultAnswerDialogs::PasswordBox(const QString& prompt, const QString&,
                                                         const QString& defaultText) {
  out_ << prompt << " -> (default)\n";
  return defaultText;
}

std::optional<QString> DefaultAnswerDialogs::OpenFile(const FileDialogRequest& request) {
  out_ << request.title << " -> cancelled\n";
  return std::nullopt;
}

std::optional<QString> DefaultAnswerDialogs::SaveFile(const FileDialogRequest& request) {
  out_ << request.title << " -> cancelled\n";
  return std::nullopt;
}

std::optional<QString> DefaultAnswerDialogs::ChooseFolder(const FileDialogRequest& request) {
  out_ << request.title << " -> cancelled\n";
  return std::nullopt;
}

}  // namespace amb::dmsim::tool
