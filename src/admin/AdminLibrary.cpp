/*
 * Shows the busy pointer through a guard object, lets the user pick and connect a library when
 * there are two or more, and connects a remembered library again. ChooseLibraryInDialog and
 * ReconnectLibrary both report failures in the log and in a message box. The reconnect tries at
 * most three times and asks before each try except the first.
 */
#include "admin/AdminLibrary.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SessionGuard.h"

namespace amb {

namespace {

// The total number of tries ReconnectLibrary makes, the first one included.
constexpr int kReconnectAttempts = 3;

}  // namespace

BusyPointer::BusyPointer(SharedState& state) : state_(state) {
  if (!state_.Ui) return;
  state_.Ui->SetBusyPointer(true);
  state_.Ui->PumpEvents();
}

BusyPointer::~BusyPointer() {
  if (!state_.Ui) return;
  state_.Ui->SetBusyPointer(false);
  state_.Ui->PumpEvents();
}

bool ChooseLibraryInDialog(SharedState& state) {
  // With fewer than two libraries there is nothing to choose, so the command goes on with the
  // library already connected.
  if (state.Session.LibsObject->Count() < 2) return true;
  const dm::DmLibraryPtr chosen =
      IsSet(state.Session.FusionApp) ? state.Session.FusionApp->ChooseLibrary() : nullptr;
  // A null choice, which includes an unset application object, counts as a cancel and returns
  // false with no log entry and no message.
  if (!chosen) return false;
  QString text;
  const QString name = chosen->Name();
  if (name.isEmpty())
    text = QStringLiteral("Error: Unable to determine the name for the selected library");
  else if (!ConnectLibrary(state, name))
    text = QStringLiteral("Error: Unable to connect to library ") + name;
  else
    return true;
  LogWithDash(state, text);
  ShowMessage(state, text, BoxIcon::Critical);
  return false;
}

void ReconnectLibrary(SharedState& state, const QString& remembered) {
  for (int attempt = 1; attempt <= kReconnectAttempts; ++attempt) {
    if (ConnectLibrary(state, remembered)) return;
    const QString text = QStringLiteral("Error: Unable to connect to library ") + remembered;
    // The last failed try is only shown; earlier failures ask, and any answer but Retry ends the
    // loop.
    if (attempt == kReconnectAttempts) {
      ShowMessage(state, text, BoxIcon::Critical);
      break;
    }
    if (ShowMessage(state, text, BoxIcon::Critical, BoxButtons::RetryCancel) != BoxAnswer::Retry) break;
  }
  // Reached only when every try failed or the user cancelled; the log names the library that is
  // still connected.
  LogWithDash(state, QStringLiteral("Warning: library %1 could not be connected again; %2 stays connected")
                         .arg(remembered, ConnectedLibraryName(state)));
}

}  // namespace amb
