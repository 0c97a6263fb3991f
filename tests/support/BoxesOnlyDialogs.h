#pragma once
// The dialogs of a user who is only ever shown message boxes: every input and file dialog is
// cancelled. A test's user answers the boxes.
#include "common/Dialogs.h"

namespace amb::test {

class BoxesOnlyDialogs : public Dialogs {
 public:
  std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> PasswordBox(const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> OpenFile(const FileDialogRequest&) override { return {}; }
  std::optional<QString> SaveFile(const FileDialogRequest&) override { return {}; }
  std::optional<QString> ChooseFolder(const FileDialogRequest&) override { return {}; }
};

}  // namespace amb::test
