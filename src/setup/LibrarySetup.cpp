#include "setup/LibrarySetup.h"

#include <exception>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/BuildTable.h"
#include "setup/TriggerTexts.h"

namespace amb {

namespace {

const QString kLogMethod = QStringLiteral("CheckLogMethod");

// What the command puts back when it ends, whichever way it ends.
struct Remembered {
  QString Status;
  QString Library;
  int LogMethod = 0;
};

void SetUp(SharedState& state) {
  if (!SelectLibrary(state)) return;
  const QString library = state.Session.LibraryObject ? state.Session.LibraryObject->Name() : QString();
  if (ShowMessage(state, QStringLiteral("Continue setting up Ambrellis in library %1?").arg(library),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  RunSQL(state, QStringLiteral("UPDATE [OWNER].PEOPLE SET PRIMARY_LIB = 0 WHERE PRIMARY_LIB IS NULL"));
  ReleaseSqlResults(state);

  QString message;
  if (BuildTable(state)) {
    if (state.Ui) state.Ui->SetText(QStringLiteral("LabelTrelStatus"), QStringLiteral("Ambrellis Installed"));
    CheckTriggerStatus(state, kProfileTrigger);
    message =
        QStringLiteral(
            "Setup complete for %1\r\n\r\nNOTE: YOU MUST REFRESH YOUR FUSION CACHES FOR THESE CHANGES TO "
            "TAKE EFFECT")
            .arg(library);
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

void Close(SharedState& state, const Remembered& before, const std::function<void(bool)>& showBusy) {
  try {
    WriteLog(state, EqualsLine());
    ConnectLibrary(state, before.Library);
    if (state.Ui) {
      state.Ui->SetCheckValue(kLogMethod, before.LogMethod);
      state.Ui->SetStatusText(before.Status);
    }
    if (showBusy) showBusy(false);
    MonitorHeartbeat(state);
  } catch (...) {
  }
}

}  // namespace

void MNAmbrellisSetup_Click(SharedState& state, const std::function<void(bool)>& showBusy) {
  if (!IsSet(state.Session.LibraryObject)) {
    ShowMessage(state, QStringLiteral("Library object not set - cannot continue"), BoxIcon::Critical);
    return;
  }
  Remembered before;
  try {
    if (showBusy) showBusy(true);
    MonitorHeartbeat(state);
    before.Status = state.Ui ? state.Ui->StatusText() : QString();
    before.Library = state.Session.LibraryObject->Name();
    before.LogMethod = state.Ui ? state.Ui->CheckValue(kLogMethod) : 0;
    // Every step of a set-up is logged, whatever the user chose for the run.
    if (state.Ui) state.Ui->SetCheckValue(kLogMethod, 1);
    SetUp(state);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("MNAmbrellisSetup_Click"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    LogError(state, 0, QStringLiteral("MNAmbrellisSetup_Click"), QString());
  }
  Close(state, before, showBusy);
}

}  // namespace amb
