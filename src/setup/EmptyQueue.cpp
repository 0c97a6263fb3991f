/*
 * Empties the NEEDS_FOLDERING queue of a library the user picks, as far as rows that carry no lock
 * or are locked under this station's name. The handler runs the work inside a LibraryCommand and a
 * station claim. EmptyQueue selects the library, counts the rows the condition picks and asks for
 * confirmation showing that count. It then deletes with the very same condition. A failed count or
 * delete is reported and ends the run.
 */
#include "setup/EmptyQueue.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/StationCommandClaim.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueItem.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "setup/LibraryCommand.h"

namespace amb {

namespace {

void EmptyQueue(SharedState& state) {
  SetStatusCaption(state, QStringLiteral("Selecting library to process"));
  if (!SelectLibrary(state) || QueueTableMissing(state)) return;
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state,
             QStringLiteral(
                 "Preparing to remove all documents in library %1 from NEEDS_FOLDERING queue in library %1")
                 .arg(library));
  WriteLog(state, DashLine());
  ShowBusy(state, true);
  MonitorHeartbeat(state);
  // With no machine name set, the connected user id is stored in its place in the shared state,
  // before StationName and MachineLiteral are called.
  QString& machineName = state.Program.MachineName;
  if (machineName.isEmpty()) machineName = ConnectedUserId(state);
  // The name the run loop writes into LOCKED_BY: a long host name is shortened to fit the column.
  const QString machine = StationName(state);
  // One WHERE clause serves both the count and the delete. An empty LOCKED_BY and a NULL one both
  // count as unlocked, and a row locked under any other name is not matched.
  const QString rows =
      QStringLiteral("[OWNER].NEEDS_FOLDERING WHERE LOCKED_BY = '%1' OR LOCKED_BY = '' OR LOCKED_BY IS NULL")
          .arg(MachineLiteral(state));
  // No value means the count failed, which is kept apart from a real count of zero.
  const std::optional<int> counted = RunForCount(state, QStringLiteral("SELECT COUNT(*) FROM ") + rows);
  if (!counted) {
    ReportFailure(
        state, QStringLiteral("Unable to count the rows of the NEEDS_FOLDERING queue in library ") + library);
    return;
  }
  const int count = *counted;
  // With nothing to remove, the user is told so, and no question is asked and no delete runs.
  if (count == 0) {
    ShowMessage(state,
                QStringLiteral("There are no rows in the NEEDS_FOLDERING queue in library %1.").arg(library),
                BoxIcon::Information);
    return;
  }
  const QString question = QStringLiteral(
                               "You are about to remove %1 documents from the NEEDS_FOLDERING queue in "
                               "library %2. This includes rows "
                               "that are locked by you (%3) and rows that are not locked by any user. Note "
                               "that you cannot use this "
                               "function to remove rows that are locked by another user.\r\n\r\nAre you "
                               "absolutely sure you want to do "
                               "this?")
                               .arg(FormatWhole(count), library, machine);
  // Any answer but Yes, No included, leaves the queue untouched.
  if (ShowMessage(state, question, BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes) return;
  ShowStatus(
      state,
      QStringLiteral("Removing all documents in library %1 from NEEDS_FOLDERING queue that are locked to %2")
          .arg(library, machine));
  WriteLog(state, DashLine());
  bool failed = false;
  // Count and delete are separate statements, so the removed figure reported below comes from the
  // delete itself and may differ from the count shown in the question.
  const int removed = RunChange(state, QStringLiteral("DELETE FROM ") + rows, &failed);
  if (failed) {
    ReportFailure(
        state,
        QStringLiteral("Unable to remove the rows from the NEEDS_FOLDERING table in library ") + library);
    return;
  }
  ReportOutcome(state, QStringLiteral("%1 row(s) have been removed from NEEDS_FOLDERING table in library %2")
                           .arg(FormatWhole(removed), library));
}

}  // namespace

void MNAmbrellisRemoveAllDocs_Click(SharedState& state) {
  if (LibraryObjectMissing(state)) return;
  LibraryCommand command(state, false);
  // The rows it removes are those locked under this station's name.
  command.Run(QStringLiteral("MNAmbrellisRemoveAllDocs_Click"), [&] {
    // EmptyQueue runs only inside the station claim, under the label given here.
    WhileStationClaimed(state, QStringLiteral("Remove all documents from queue"), [&] { EmptyQueue(state); });
  });
  command.Close(QString());
}

}  // namespace amb
