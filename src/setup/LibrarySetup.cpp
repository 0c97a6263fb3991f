/*
 * Runs the set-up command. SetUp asks for a library and a confirmation, gives 0 to PRIMARY_LIB
 * where it is NULL, builds the tables and triggers through BuildTable, then reports the result in
 * the status line and a box. The click handler wraps SetUp in a verbose LibraryCommand frame, so
 * the earlier library, status line and logging option come back afterwards.
 */
#include "setup/LibrarySetup.h"

#include <exception>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/BuildTable.h"
#include "setup/LibraryCommand.h"
#include "setup/TriggerProbe.h"
#include "setup/TriggerTexts.h"

namespace amb {

namespace {

void SetUp(SharedState& state) {
  if (!SelectLibrary(state)) return;
  const QString library = ConnectedLibraryName(state);
  if (ShowMessage(state, QStringLiteral("Continue setting up Ambrellis in library %1?").arg(library),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  // This update's outcome is not checked. Its results are released before the trigger probe runs
  // its own SQL.
  RunSQL(state, QStringLiteral("UPDATE [OWNER].PEOPLE SET PRIMARY_LIB = 0 WHERE PRIMARY_LIB IS NULL"));
  ReleaseSqlResults(state);

  // A queue table without its profile trigger (a set-up that stopped before the triggers) queued
  // nothing that was saved meanwhile.
  const bool untriggered =
      state.Library.QueueTableExists && ProbeTrigger(state, kProfileTrigger) == TriggerState::Missing;
  QString message;
  if (BuildTable(state)) {
    if (state.Ui) state.Ui->SetText(QStringLiteral("LabelTrelStatus"), QStringLiteral("Ambrellis Installed"));
    CheckTriggerStatus(state, kProfileTrigger);
    message =
        QStringLiteral(
            "Setup complete for %1\r\n\r\nNOTE: YOU MUST REFRESH YOUR FUSION CACHES FOR THESE CHANGES TO "
            "TAKE EFFECT")
            .arg(library);
    // The note is added only when a queue table already existed without its profile trigger. A
    // first set-up on a library never gets it.
    if (untriggered)
      message += QStringLiteral(
          "\r\n\r\nThe NEEDS_FOLDERING table had no triggers: documents saved before this set-up were not "
          "queued. Add them with \"Add All documents to queue\" or \"Add Query documents to queue\".");
    // Only a finished set-up records the library under Setup_Libraries. The removal command
    // deletes the same setting.
    if (state.Settings)
      state.Settings->SaveSetting(kProductName, QStringLiteral("Setup_Libraries"), library, FlagText(true));
  } else {
    message = kProductName +
              QStringLiteral(" Setup did not complete successfully for %1 - Check %2 for any errors.")
                  .arg(library, state.Program.CurrentLogFile);
  }
  ShowStatus(state, message);
  ShowMessage(state, message, BoxIcon::Information);
}

}  // namespace

void MNAmbrellisSetup_Click(SharedState& state, const std::function<void(bool)>& showBusy) {
  if (LibraryObjectMissing(state)) return;
  // `showBusy` may be empty, in which case no pointer change is made here.
  if (showBusy) showBusy(true);
  MonitorHeartbeat(state);
  // Every step of a set-up is logged, whatever the user chose for the run.
  LibraryCommand command(state, true);
  command.Run(QStringLiteral("MNAmbrellisSetup_Click"), [&] { SetUp(state); });
  command.Close(EqualsLine());
  // This call comes after Close, which has already reset the pointer through ShowBusy(state,
  // false).
  if (showBusy) showBusy(false);
}

}  // namespace amb
