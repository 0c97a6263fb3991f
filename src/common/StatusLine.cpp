/*
 * Forwards label and status-line text to the window port, and does nothing when the state has no
 * window.
 */
#include "common/StatusLine.h"

#include "common/SharedState.h"
#include "common/UiPort.h"

namespace amb {

void SetLabel(SharedState& state, const QString& label, const QString& text) {
  if (state.Ui) state.Ui->SetText(label, text);
}

void SetStatusCaption(SharedState& state, const QString& text) {
  if (state.Ui) state.Ui->SetStatusText(text);
}

}  // namespace amb
