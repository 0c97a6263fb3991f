/*
 * Runs the two table-managing menu commands through one shared sequence in ManageTable. The
 * sequence checks the library objects, remembers the connected library and lets the user choose a
 * library. It then shows either the window or a missing-table message, and finally connects the
 * remembered library again. The proxy command adds one step before its window opens: it checks
 * which program made the table.
 */
#include "admin/ManageCommands.h"

#include <QString>

#include "admin/AdminLibrary.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/library/SessionGuard.h"
#include "common/sql/OwnTables.h"

namespace amb {

namespace {

// `tableExists` points at the LibraryState flag for the table that the window keeps; `missingText`
// takes the connected library's name as %1.
void ManageTable(SharedState& state, bool SharedState::LibraryState::*tableExists, const QString& missingText,
                 const std::function<void()>& showWindow) {
  if (!IsSet(state.Session.LibsObject)) {
    const QString text = QStringLiteral(
        "Error: The LIBS API object is no longer defined - this could be a bug in the API itself");
    LogWithDash(state, text);
    ShowMessage(state, text, BoxIcon::Critical);
    return;
  }
  // Both early returns leave the connection as it is, because no library has been chosen yet.
  if (LibraryObjectMissing(state)) return;
  const QString remembered = ConnectedLibraryName(state);
  bool chosen = false;
  {
    const BusyPointer busy(state);
    chosen = ChooseLibraryInDialog(state);
  }
  if (chosen) {
    if (!(state.Library.*tableExists))
      ShowMessage(state, missingText.arg(ConnectedLibraryName(state)), BoxIcon::Information);
    else
      showWindow();
  }
  // Reached after a cancel or a failed choice as well, so the remembered library is connected
  // again, or at least tried, on every path past the checks.
  const BusyPointer busy(state);
  ReconnectLibrary(state, remembered);
}

}  // namespace

void MNAmbrellisProxy_Click(SharedState& state, const std::function<void()>& showWindow) {
  ManageTable(state, &SharedState::LibraryState::ProxyTableExists,
              QStringLiteral(
                  "Error: Trel_Proxy table does not exist in library %1 - unable to manage proxies in this "
                  "library."),
              [&] {
                // A table of the name that another made keeps its rows: the window is not opened on it.
                QStringList columns;
                const OwnTableShape proxy = ProxyTableShape();
                // Every result except TableMaker::Other opens the window; Other gets the
                // exclamation message and is logged.
                if (ProbeTableMaker(state, proxy, &columns) != TableMaker::Other) return showWindow();
                const QString text = OtherTableText(ConnectedLibraryName(state), proxy.Name, columns,
                                                    QStringLiteral("Set Proxy Users opens no window on it"));
                LogWithDash(state, text);
                ShowMessage(state, text, BoxIcon::Exclamation);
              });
}

void MNAmbrellisSubForms_Click(SharedState& state, const std::function<void()>& showWindow) {
  ManageTable(state, &SharedState::LibraryState::SettingsTableExists,
              QStringLiteral(
                  "Error: Trel_Settings table does not exist in library %1 - unable to manage subscription "
                  "forms in this library."),
              showWindow);
}

}  // namespace amb
