#include "common/MessageBoxes.h"

#include "common/SharedState.h"
#include "common/UiPort.h"
#include "common/library/LibraryFaults.h"

namespace amb {

BoxAnswer ShowMessage(SharedState& state, const QString& text, BoxIcon icon, BoxButtons buttons,
                      const QString& title) {
  // A command that met a library at fault says and asks nothing more of its own: every statement it
  // would send after an answer fails the same way, and the box at its end tells the fault.
  if (!state.Dialog || CommandMetFault(state)) return ClosedAnswer(buttons);
  MessageBoxRequest request;
  request.text = text;
  request.title = title.isEmpty() ? state.Program.AppTitle : title;
  request.icon = icon;
  request.buttons = buttons;
  return state.Dialog->MessageBox(request);
}

void NotifyMessage(SharedState& state, const QString& text, BoxIcon icon) {
  if (!state.Dialog) return;
  MessageBoxRequest request;
  request.text = text;
  request.title = state.Program.AppTitle;
  request.icon = icon;
  state.Dialog->Notify(request);
}

bool DisplayErrors(const SharedState& state) {
  return state.Ui && state.Ui->CheckValue(QStringLiteral("CheckDisplayErrors")) == 1;
}

}  // namespace amb
