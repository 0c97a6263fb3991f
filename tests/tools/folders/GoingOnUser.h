#pragma once
// A user of the folder commands who goes on wherever asked and does not sort after merging; the boxes
// shown are kept as they were written.
#include <QStringList>

#include "common/Dialogs.h"

namespace amb::test {

class GoingOnUser : public Dialogs {
 public:
  BoxAnswer MessageBox(const MessageBoxRequest& request) override {
    boxes << request.text;
    if (request.buttons == BoxButtons::Ok || request.buttons == BoxButtons::OkCancel) return BoxAnswer::Ok;
    return request.text.contains(QLatin1String("sort the folders")) ? BoxAnswer::No : BoxAnswer::Yes;
  }
  std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> PasswordBox(const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> OpenFile(const FileDialogRequest&) override { return {}; }
  std::optional<QString> SaveFile(const FileDialogRequest&) override { return {}; }
  std::optional<QString> ChooseFolder(const FileDialogRequest&) override { return {}; }
  QStringList boxes;
};

}  // namespace amb::test
