#pragma once
// Every message box, input box and file dialog of the system goes through this service, so that
// tests can answer them from a script and fail on a box nobody expected.
#include <QString>
#include <optional>

namespace amb {

enum class BoxIcon { None, Critical, Question, Exclamation, Information };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageBoxRequest {
  QString text;
  QString title;
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
};

struct FileDialogRequest {
  QString title;
  QString initialPath;  // folder or full file path offered first
  QString filter;       // e.g. "Text files (*.csv);;All files (*)"
};

// The answer of a box closed without a choice: Ok where that is the only button, No where the
// question is Yes/No, otherwise Cancel.
inline BoxAnswer ClosedAnswer(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok:
      return BoxAnswer::Ok;
    case BoxButtons::YesNo:
      return BoxAnswer::No;
    default:
      return BoxAnswer::Cancel;
  }
}

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual BoxAnswer MessageBox(const MessageBoxRequest& request) = 0;
  // A box with an OK button alone that the caller does not wait for: it stays on screen while the
  // work goes on. A service that cannot keep a box open beside the work shows it as any other.
  virtual void Notify(const MessageBoxRequest& request) { MessageBox(request); }
  // Empty optional when the user cancelled.
  virtual std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                          const QString& defaultText) = 0;
  // An input box whose text is masked, for secrets: neither the default nor the answer is shown.
  virtual std::optional<QString> PasswordBox(const QString& prompt, const QString& title,
                                             const QString& defaultText) = 0;
  virtual std::optional<QString> OpenFile(const FileDialogRequest& request) = 0;
  // The name of a file to write, existing or not: the caller asks its own question before it
  // replaces a file (the log is appended to, never replaced), so the dialog asks none.
  virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;
  virtual std::optional<QString> ChooseFolder(const FileDialogRequest& request) = 0;
};

}  // namespace amb
