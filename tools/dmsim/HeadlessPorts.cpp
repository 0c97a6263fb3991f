// The set-up's window and boxes without a window: each box written to the console with its answer.
#include "HeadlessPorts.h"

#include "common/VisibleText.h"

namespace amb::dmsim::tool {

namespace {

// A box's text as the console shows it: its lines as they are, anything else invisible escaped.
QString ShownBoxText(QString text) {
  // Windows line ends are folded into single breaks first, so a "\r" is not shown as an escape at
  // the end of each line. Each line is then escaped on its own, which keeps the breaks as real
  // breaks on the console.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(u'\n');
  for (QString& line : lines) line = VisibleText(line);
  return lines.join(u'\n');
}

// The answer a box gets when the command gives none. OK/Cancel gives OK, Yes/No/Cancel gives Yes,
// and Retry/Cancel gives Cancel. The return after the switch covers a value that none of the cases
// names.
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

// The word printed after " -> ". An answer that none of the cases names gives an empty text.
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
  // This is set for every message box, including a plain OK box whose answer is not printed, so
  // LastMessage always holds the latest box's text.
  last_ = request.text;
  // The command's own answer is asked first. An empty optional from it falls back to
  // DefaultAnswer, just as a missing callback does.
  const BoxAnswer answer = ownAnswer_ ? ownAnswer_(request).value_or(DefaultAnswer(request.buttons))
                                      : DefaultAnswer(request.buttons);
  out_ << ShownBoxText(request.text);
  // A box with only OK offers no choice, so only its text is printed.
  if (request.buttons != BoxButtons::Ok) out_ << " -> " << AnswerName(answer);
  out_ << "\n";
  out_.flush();
  return answer;
}

// The title is not used. The default text is both printed and returned, so an empty default gives
// an empty string, not a cancel.
std::optional<QString> DefaultAnswerDialogs::InputBox(const QString& prompt, const QString&,
                                                      const QString& defaultText) {
  out_ << ShownBoxText(prompt) << " -> " << VisibleText(defaultText) << "\n";
  return defaultText;
}

std::optional<QString> DefaultAnswerDialogs::PasswordBox(const QString& prompt, const QString&,
                                                         const QString& defaultText) {
  // The default password is returned but never written out.
  out_ << ShownBoxText(prompt) << " -> (default)\n";
  return defaultText;
}

// Each file dialog prints its title and returns no path, which the caller reads as a cancel.
std::optional<QString> DefaultAnswerDialogs::OpenFile(const FileDialogRequest& request) {
  out_ << VisibleText(request.title) << " -> cancelled\n";
  return std::nullopt;
}

std::optional<QString> DefaultAnswerDialogs::SaveFile(const FileDialogRequest& request) {
  out_ << VisibleText(request.title) << " -> cancelled\n";
  return std::nullopt;
}

std::optional<QString> DefaultAnswerDialogs::ChooseFolder(const FileDialogRequest& request) {
  out_ << VisibleText(request.title) << " -> cancelled\n";
  return std::nullopt;
}

}  // namespace amb::dmsim::tool
