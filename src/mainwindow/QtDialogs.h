#pragma once
// The program's message boxes, input boxes and file dialogs on screen.
#include <QPointer>
#include <QWidget>

#include "common/Dialogs.h"

namespace amb {

class QtDialogs : public Dialogs {
 public:
  // Boxes are shown over the owner window (the main window once it exists).
  explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}

  BoxAnswer MessageBox(const MessageBoxRequest& request) override;
  void Notify(const MessageBoxRequest& request) override;
  std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override;
  std::optional<QString> PasswordBox(const QString& prompt, const QString& title,
                                     const QString& defaultText) override;
  std::optional<QString> OpenFile(const FileDialogRequest& request) override;
  std::optional<QString> SaveFile(const FileDialogRequest& request) override;
  std::optional<QString> ChooseFolder(const FileDialogRequest& request) override;
  // The program is asked to end while it waits for an answer: the box or window open now and every
  // later one end as closed with Cancel (a dialog as cancelled), whoever opens it.
  void AnswerEveryBoxAsCancel();

 private:
  QPointer<QWidget> owner_;
  bool cancelling_ = false;
};

}  // namespace amb
