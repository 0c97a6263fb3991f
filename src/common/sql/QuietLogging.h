#pragma once
// Keeps housekeeping SQL out of the log (a failed statement is logged all the same): clears "&Verbose
// Logging" for its lifetime and puts the box back as it was on every way out.
#include <QString>

#include "common/SharedState.h"
#include "common/UiPort.h"

namespace amb {

class QuietLogging {
 public:
  explicit QuietLogging(SharedState& state) : ui_(state.Ui) {
    if (!ui_) return;
    saved_ = ui_->CheckValue(kControl);
    ui_->SetCheckValue(kControl, 0);
  }
  ~QuietLogging() {
    if (ui_) ui_->SetCheckValue(kControl, saved_);
  }
  QuietLogging(const QuietLogging&) = delete;
  QuietLogging& operator=(const QuietLogging&) = delete;

 private:
  inline static const QString kControl = QStringLiteral("CheckLogMethod");
  UiPort* ui_;
  int saved_ = 0;
};

}  // namespace amb
