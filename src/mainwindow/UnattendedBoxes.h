#pragma once
// An unattended start ("/G") has nobody to answer a box: while it lasts, every box and dialog is
// written to the log instead of being shown, and takes the answer of a box closed without a
// choice (OK, No or Cancel; a dialog is cancelled). An error or warning box also goes to standard
// error.
#include "common/Dialogs.h"
#include "common/StandardError.h"

namespace amb {

struct SharedState;

class UnattendedDialogs : public Dialogs {
 public:
  explicit UnattendedDialogs(SharedState& state) : state_(state) {}

  BoxAnswer MessageBox(const MessageBoxRequest& request) override;
  std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override;
  std::optional<QString> PasswordBox(const QString& prompt, const QString& title,
                                     const QString& defaultText) override;
  std::optional<QString> OpenFile(const FileDialogRequest& request) override;
  std::optional<QString> SaveFile(const FileDialogRequest& request) override;
  std::optional<QString> ChooseFolder(const FileDialogRequest& request) override;

 private:
  SharedState& state_;
};

// Puts the unattended dialogs in place of the program's own for as long as it lives, when
// `unattended`; otherwise changes nothing.
class UnattendedBoxes {
 public:
  UnattendedBoxes(SharedState& state, bool unattended);
  ~UnattendedBoxes();
  UnattendedBoxes(const UnattendedBoxes&) = delete;
  UnattendedBoxes& operator=(const UnattendedBoxes&) = delete;

 private:
  SharedState& state_;
  UnattendedDialogs dialogs_;
  Dialogs* previous_ = nullptr;
  bool active_ = false;
};

}  // namespace amb
