/*
 * Runs the display-pending-rows command. The click handler checks the library object, the user's
 * choice of library, folder rights and the settings table. It then has the local helper release
 * stale queue rows through ReleaseStaleRows before calling the caller's window callback. Whichever
 * way it ends, exception included, the handler writes a dash line to the log, connects again the
 * library that was current on entry and restores the status text it read at the start.
 */
#include "admin/PendingRowsCommand.h"

#include <algorithm>
#include <exception>

#include "admin/AdminLibrary.h"
#include "admin/LiveLocks.h"
#include "admin/QueryRows.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/QueueTableNames.h"
#include "common/library/SessionGuard.h"
#include "common/library/UserPropertyGrants.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

void ShowWindowAfterRelease(SharedState& state, const QString& library,
                            const std::function<void()>& showWindow) {
  if (state.Ui) state.Ui->SetStatusText(QStringLiteral("Displaying pending rows in library ") + library);
  LogWithDash(state, QStringLiteral("Cleaning up Needs_Foldering rows before displaying contents"));
  // Stale rows are released before the window opens, so rows left by workstations that are gone
  // show as waiting rather than held. A count of zero writes nothing to the log.
  const int released = ReleaseStaleRows(state);
  if (released != 0)
    LogWithDash(state, QStringLiteral("%1 Needs_Foldering row(s) cleaned up before displaying contents")
                           .arg(FormatWhole(released)));
  showWindow();
}

}  // namespace

int ReleaseStaleRows(SharedState& state) {
  if (state.Library.QueueLockTimeColumn.isEmpty()) {
    LogWithDash(state, QStringLiteral("Notice: Needs_Foldering has no LOCK_TIME column - no lock released"));
    return 0;
  }
  // kQueueWaiting goes in as a number. LOCKED_BY is blanked and LOCK_TIME cleared so that a
  // released row reads like one never taken. MACHINE_NAME is cleared only where the queue has that
  // column, since naming a column the table lacks would make the statement fail.
  QString statement =
      QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET STATUS = %1, LOCKED_BY = ''").arg(kQueueWaiting);
  if (!state.Library.QueueMachineNameColumn.isEmpty()) statement += QStringLiteral(", MACHINE_NAME = ''");
  statement += QStringLiteral(", LOCK_TIME = NULL WHERE ") + StaleRowsCondition(state);
  // RowsChanged gives -1 when the change fails, and max folds that into 0, so callers get a count
  // of rows released and never a negative number.
  return std::max(0, RowsChanged(state, statement));
}

void MNAmbrellisDisplayRows_Click(SharedState& state, const std::function<void()>& showWindow) {
  // This is read before SelectLibrary runs, so the library current on entry can be connected again
  // at the end on every path.
  const QString remembered = ConnectedLibraryName(state);
  const QString status = state.Ui ? state.Ui->StatusText() : QString();
  try {
    // The checks run in order and stop at the first that fails. A missing library object, a
    // selection that does not succeed, or refused folder rights each skip straight to the cleanup
    // below.
    if (!LibraryObjectMissing(state) && SelectLibrary(state) && !FolderRightsRefused(state)) {
      const QString library = ConnectedLibraryName(state);
      if (!state.Library.SettingsTableExists) {
        ShowMessage(state,
                    QStringLiteral("You must create the TREL_SETTINGS table in library %1 before you can "
                                   "display pending rows in that library.")
                        .arg(library),
                    BoxIcon::Exclamation);
      } else {
        ShowWindowAfterRelease(state, library, showWindow);
      }
    }
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("MNAmbrellisDisplayRows_Click"), QString::fromUtf8(e.what()));
  }
  WriteLog(state, DashLine());
  ConnectLibrary(state, remembered);
  if (state.Ui) {
    state.Ui->SetStatusText(status);
    state.Ui->SetBusyPointer(false);
  }
}

}  // namespace amb
