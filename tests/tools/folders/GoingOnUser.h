#pragma once
// A user of the folder commands who goes on wherever asked, sorting after merging too; the boxes
// shown are kept as they were written.
#include <QStringList>

#include "BoxesOnlyDialogs.h"

namespace amb::test {

class GoingOnUser : public BoxesOnlyDialogs {
 public:
  BoxAnswer MessageBox(const MessageBoxRequest& request) override {
    boxes << request.text;
    if (request.buttons == BoxButtons::Ok || request.buttons == BoxButtons::OkCancel) return BoxAnswer::Ok;
    return BoxAnswer::Yes;
  }
  QStringList boxes;
};

}  // namespace amb::test
