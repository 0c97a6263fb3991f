/*
 * The pending rows, proxy and subscription windows open inside their menu command's Click
 * callback; the user properties and rule windows open directly.
 */
#include "admin/windows/AdminWindows.h"

#include "admin/AdminLibrary.h"
#include "admin/ManageCommands.h"
#include "admin/PendingRowsCommand.h"
#include "admin/windows/AmbrellisProxy.h"
#include "admin/windows/AmbrellisSubscription.h"
#include "admin/windows/AmbrellisSummary.h"
#include "admin/windows/DMRuleDisplay.h"
#include "admin/windows/TrelOptions.h"
#include "common/SharedState.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "widgets/ModalWindows.h"

namespace amb {

void OpenPendingRows(SharedState& state, QWidget* owner) {
  MNAmbrellisDisplayRows_Click(state, [&state, owner] {
    AmbrellisSummary window(state, owner);
    // The first read comes before the window shows, so an empty queue is told first.
    window.RefreshMe();
    RunModal(state, window);
  });
}

void OpenProxyUsers(SharedState& state, QWidget* owner) {
  MNAmbrellisProxy_Click(state, [&state, owner] {
    // Proxy and subscription windows get a picker that shows the lookup window over the same
    // owner.
    AmbrellisProxy window(state, WindowLookupPicker(state, owner), owner);
    window.FormLoad();
    RunModal(state, window);
  });
}

void OpenSubscriptionForms(SharedState& state, QWidget* owner) {
  MNAmbrellisSubForms_Click(state, [&state, owner] {
    AmbrellisSubscription window(state, WindowLookupPicker(state, owner), owner);
    window.FormLoad();
    RunModal(state, window);
  });
}

void OpenUserProperties(SharedState& state, QWidget* owner) {
  TrelOptions window(state, owner);
  window.FormLoad();
  RunModal(state, window);
}

void OpenRuleDisplay(SharedState& state, QWidget* owner) {
  // The status text and connected library are kept so both can be put back once the window closes.
  const QString status = state.Ui ? state.Ui->StatusText() : QString();
  const QString remembered = ConnectedLibraryName(state);
  if (state.Ui) {
    state.Ui->SetStatusText(QStringLiteral("Displaying rule information"));
    // Events are pumped so the new status text shows before the window loads.
    state.Ui->PumpEvents();
  }
  {
    DMRuleDisplay window(state, owner);
    window.FormLoad();
    RunModal(state, window);
  }
  ConnectLibrary(state, remembered);
  if (state.Ui) state.Ui->SetStatusText(status);
}

}  // namespace amb
