/*
 * Turns the program's own box and dialog requests into Qt widgets shown over the owner window. A
 * request's BoxIcon and BoxButtons are mapped to Qt's icons and standard buttons, and the button
 * pressed is mapped back to a BoxAnswer. Every call first checks cancelling_, which
 * AnswerEveryBoxAsCancel sets, and then answers Cancel or nothing without showing anything. The
 * file dialogs turn Qt's empty path for a cancelled dialog into no answer.
 */
#include "mainwindow/QtDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "widgets/ModalWindows.h"

namespace amb {

namespace {

// None, and any value not listed, falls through to no icon.
QMessageBox::Icon IconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Critical:
      return QMessageBox::Critical;
    case BoxIcon::Question:
      return QMessageBox::Question;
    case BoxIcon::Exclamation:
      return QMessageBox::Warning;
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Ok, and any value not listed, gives a lone OK button.
QMessageBox::StandardButtons ButtonsOf(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case BoxButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

// The first button is the default one; a box closed without a button gives the answer of the
// button Esc stands for.
QMessageBox::StandardButton DefaultOf(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel:
      return QMessageBox::Yes;
    case BoxButtons::RetryCancel:
      return QMessageBox::Retry;
    default:
      return QMessageBox::Ok;
  }
}

// A box's text names libraries, rules and files: it is shown letter for letter, never read as markup.
void ShowAsTyped(QMessageBox& box, const QString& text) {
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
}

constexpr int kInputBoxWidth = 420;

// An input box of the usual width: a long prompt wraps onto more lines instead of stretching the
// box off the screen.
std::optional<QString> AskText(QWidget* owner, const QString& prompt, const QString& title,
                               QLineEdit::EchoMode mode, const QString& defaultText) {
  QInputDialog box(owner);
  box.setWindowTitle(title);
  box.setInputMode(QInputDialog::TextInput);
  box.setLabelText(prompt);
  box.setTextEchoMode(mode);
  box.setTextValue(defaultText);
  // The dialog's prompt label is found among its children and made wrapping plain text, 24 pixels
  // narrower than the fixed box width.
  if (auto* label = box.findChild<QLabel*>()) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setMinimumWidth(kInputBoxWidth - 24);
  }
  box.setFixedWidth(kInputBoxWidth);
  // Cancel, Esc or closing gives no answer; an accepted empty text is an empty string, not
  // nothing.
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

// Qt's file dialogs return an empty path when cancelled, and that becomes no answer.
std::optional<QString> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace

BoxAnswer QtDialogs::MessageBox(const MessageBoxRequest& request) {
  if (cancelling_) return BoxAnswer::Cancel;
  QMessageBox box(IconOf(request.icon), request.title, QString(), ButtonsOf(request.buttons), owner_);
  ShowAsTyped(box, request.text);
  box.setDefaultButton(DefaultOf(request.buttons));
  box.exec();
  // Checked again because AnswerEveryBoxAsCancel may be called while the box is open; the box's
  // own answer is then ignored.
  if (cancelling_) return BoxAnswer::Cancel;
  // A box closed by Esc or its close button has no clicked button, which gives NoButton. The
  // default branch then asks ClosedAnswer for the request's buttons.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
      return BoxAnswer::Ok;
    case QMessageBox::Cancel:
      return BoxAnswer::Cancel;
    case QMessageBox::Yes:
      return BoxAnswer::Yes;
    case QMessageBox::No:
      return BoxAnswer::No;
    case QMessageBox::Retry:
      return BoxAnswer::Retry;
    default:
      return ClosedAnswer(request.buttons);
  }
}

void QtDialogs::Notify(const MessageBoxRequest& request) {
  // Not modal: a run that pumps events underneath goes on while the box waits for its OK.
  auto* box = new QMessageBox(IconOf(request.icon), request.title, QString(), QMessageBox::Ok, owner_);
  ShowAsTyped(*box, request.text);
  // The box deletes itself once closed, because nothing here keeps the pointer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

std::optional<QString> QtDialogs::InputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
  if (cancelling_) return std::nullopt;
  return AskText(owner_, prompt, title, QLineEdit::Normal, defaultText);
}

std::optional<QString> QtDialogs::PasswordBox(const QString& prompt, const QString& title,
                                              const QString& defaultText) {
  if (cancelling_) return std::nullopt;
  return AskText(owner_, prompt, title, QLineEdit::Password, defaultText);
}

std::optional<QString> QtDialogs::OpenFile(const FileDialogRequest& request) {
  if (cancelling_) return std::nullopt;
  return Chosen(QFileDialog::getOpenFileName(owner_, request.title, request.initialPath, request.filter));
}

std::optional<QString> QtDialogs::SaveFile(const FileDialogRequest& request) {
  if (cancelling_) return std::nullopt;
  // With DontConfirmOverwrite, Qt asks nothing about an existing file and the path comes back as
  // chosen.
  return Chosen(QFileDialog::getSaveFileName(owner_, request.title, request.initialPath, request.filter,
                                             nullptr, QFileDialog::DontConfirmOverwrite));
}

std::optional<QString> QtDialogs::ChooseFolder(const FileDialogRequest& request) {
  if (cancelling_) return std::nullopt;
  return Chosen(QFileDialog::getExistingDirectory(owner_, request.title, request.initialPath));
}

void QtDialogs::AnswerEveryBoxAsCancel() {
  cancelling_ = true;
  // For the rest of the owner's life, which is the program's.
  QObject* owner = owner_ ? static_cast<QObject*>(owner_.data()) : QCoreApplication::instance();
  if (owner) CancelModalWindowsFromNowOn(*owner);
}

}  // namespace amb
