/*
 * Answers dialogs from the `script_` queue in order, recording each request for the test to
 * inspect. MessageBox takes BoxAnswer entries, and every text dialog takes optional QString
 * entries through NextText. An empty queue, or an entry of the other kind, reports a test failure
 * and leaves the queue untouched.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace amb::test {

BoxAnswer ScriptedDialogs::MessageBox(const MessageBoxRequest& request) {
  // The request is recorded before the check, so an unexpected box still shows up in `boxes`.
  boxes.push_back(request);
  if (script_.empty() || !std::holds_alternative<BoxAnswer>(script_.front())) {
    ADD_FAILURE() << "unexpected message box: " << request.text.toStdString();
    // Cancel is returned when no scripted answer fits.
    return BoxAnswer::Cancel;
  }
  const BoxAnswer answer = std::get<BoxAnswer>(script_.front());
  script_.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::NextText(const QString& what) {
  prompts.push_back(what);
  // A scripted nullopt is returned as it is, the same value an unexpected dialog gets, but without
  // a failure.
  if (script_.empty() || !std::holds_alternative<std::optional<QString>>(script_.front())) {
    ADD_FAILURE() << "unexpected dialog: " << what.toStdString();
    return std::nullopt;
  }
  auto answer = std::get<std::optional<QString>>(script_.front());
  script_.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::InputBox(const QString& prompt, const QString&, const QString&) {
  return NextText(prompt);
}
std::optional<QString> ScriptedDialogs::PasswordBox(const QString& prompt, const QString&,
                                                    const QString& defaultText) {
  // Records the prompt together with the default text offered.
  passwordBoxes.emplace_back(prompt, defaultText);
  return NextText(prompt);
}
std::optional<QString> ScriptedDialogs::OpenFile(const FileDialogRequest& request) {
  // The dialog's title is what NextText records and reports.
  initialPaths.push_back(request.initialPath);
  return NextText(request.title);
}
std::optional<QString> ScriptedDialogs::SaveFile(const FileDialogRequest& request) {
  initialPaths.push_back(request.initialPath);
  return NextText(request.title);
}
std::optional<QString> ScriptedDialogs::ChooseFolder(const FileDialogRequest& request) {
  initialPaths.push_back(request.initialPath);
  return NextText(request.title);
}

}  // namespace amb::test
