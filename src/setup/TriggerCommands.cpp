#include "setup/TriggerCommands.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/TableProbes.h"
#include "platform/dm/DmSqlObject.h"
#include "setup/BuildTriggers.h"
#include "setup/LibraryAdditions.h"
#include "setup/LibraryCommand.h"
#include "setup/TriggerProbe.h"
#include "setup/TriggerTexts.h"

namespace amb {

namespace {

constexpr int kTriggerDisabled = 1;

// The status as the library cache and the toggle entry keep it.
int StatusNumber(TriggerState state) {
  switch (state) {
    case TriggerState::Enabled:
      return 0;
    case TriggerState::Disabled:
      return kTriggerDisabled;
    default:
      return -1;
  }
}

QString SwitchStatement(int engine, const QString& trigger, bool enable) {
  const QString word = enable ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE");
  if (dm::IsOracleVendor(engine)) return QStringLiteral("ALTER TRIGGER %1 %2").arg(trigger, word);
  return QStringLiteral("ALTER TABLE [OWNER].%1 %2 TRIGGER %3")
      .arg(QueueTriggerTable(trigger), word, trigger);
}

// Switches one trigger and gives its state as the probe reads it afterwards.
TriggerState SwitchTrigger(SharedState& state, const QString& trigger, bool enable) {
  RunAccepted(state, SwitchStatement(state.Library.DatabaseEngine, trigger, enable));
  return ProbeTrigger(state, trigger);
}

// Field 16 of the library's cache entry, from which connecting the library later takes the toggle
// entry's caption.
void RecordProfileTriggerStatus(SharedState& state, const QString& library, int status) {
  const int row = CacheRowNamed(state, library, Qt::CaseInsensitive);
  if (row > 0)
    state.Library.LibraryCache[static_cast<size_t>(row)][cache::TriggerStatus] = FormatWhole(status);
}

QString FailureText(const SharedState& state, const QString& what) {
  return QStringLiteral("%1 - Check %2 for any errors.").arg(what, state.Program.CurrentLogFile);
}

// The tables and indexes of the names of the program's additions that another made, which the trigger
// build said in the log and left as they are.
QString OthersLeftText(SharedState& state) {
  const std::optional<AdditionsFound> found = FindLibraryAdditions(state);
  if (!found || (found->Others.empty() && found->OtherIndexes.empty())) return QString();
  QStringList names;
  for (const OtherTable& other : found->Others) names << other.Name;
  for (const OtherIndex& other : found->OtherIndexes) names << other.Found.Name;
  const QString kind = found->OtherIndexes.empty() ? QStringLiteral("a table")
                       : found->Others.empty()     ? QStringLiteral("an index")
                                                   : QStringLiteral("a table or index");
  return QStringLiteral(
             ", but made no %1 of its own: %2 that Ambrellis did not make has that name (see the log)")
      .arg(names.join(QStringLiteral(", ")), kind);
}

void ReInstall(SharedState& state) {
  if (!SelectLibrary(state)) return;
  const QString library = ConnectedLibraryName(state);
  if (ShowMessage(state,
                  QStringLiteral("Continue re-installing Ambrellis trigger in library %1?").arg(library),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  QString message;
  if (BuildTriggers(state)) {
    message = QStringLiteral("Ambrellis successfully re-installed the trigger for ") + library +
              OthersLeftText(state);
    if (ShowMessage(
            state,
            message + QStringLiteral(" - do you want me to disable the trigger on the FOLDER_ITEM table?"),
            BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes &&
        SwitchTrigger(state, kFolderItemTrigger, false) != TriggerState::Disabled)
      message = FailureText(
          state,
          message + QStringLiteral(", but the trigger on the FOLDER_ITEM table could NOT be disabled"));
  } else {
    message = FailureText(
        state, QStringLiteral("Ambrellis did NOT successfully re-install the trigger for ") + library);
  }
  const int profileStatus = CheckTriggerStatus(state, kProfileTrigger);
  RecordProfileTriggerStatus(state, library, profileStatus);
  ShowStatus(state, message);
  ShowMessage(state, message, BoxIcon::Information);
}

void Toggle(SharedState& state) {
  if (!SelectLibrary(state)) return;
  const QString library = ConnectedLibraryName(state);
  const TriggerState before = ProbeTrigger(state, kProfileTrigger);
  const bool enable = before != TriggerState::Enabled;
  const QString word = enable ? QStringLiteral("enable") : QStringLiteral("disable");
  const auto fail = [&] {
    const QString failure = FailureText(
        state, QStringLiteral("Error: Unable to %1 the Ambrellis triggers in library %2").arg(word, library));
    WriteLog(state, failure);
    ShowMessage(state, failure, BoxIcon::Exclamation);
  };
  // A status that cannot be read says nothing about which way the triggers stand.
  if (before == TriggerState::Unknown) return fail();
  // A trigger of the name on another's table is never switched: said, and the toggle passes it by.
  QString table;
  const TableMaker profileMaker = ProbeTriggerMaker(state, kProfileTrigger, &table);
  if (profileMaker == TableMaker::Unknown) return fail();
  if (profileMaker == TableMaker::Other) {
    LogWithDash(state, OtherTriggerText(library, kProfileTrigger, table,
                                        QStringLiteral("Toggle Trigger switches nothing of it"),
                                        QueueTriggerWithoutIt(kProfileTrigger)));
    return fail();
  }
  if (ShowMessage(state, QStringLiteral("Are you sure you want to %1 the Ambrellis triggers?").arg(word),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  const TriggerState wanted = enable ? TriggerState::Enabled : TriggerState::Disabled;
  // The folder-item trigger goes first and the profile trigger last: until the profile trigger is
  // switched, the question of a run after a failure goes the same way, so that run finishes the
  // job. A library whose folder-item trigger was never built has only the profile trigger; a probe
  // that failed is no sign of that.
  const TableMaker folderItemMaker = ProbeTriggerMaker(state, kFolderItemTrigger, &table);
  if (folderItemMaker == TableMaker::Unknown) return fail();
  if (folderItemMaker == TableMaker::Other)
    LogWithDash(state, OtherTriggerText(library, kFolderItemTrigger, table,
                                        QStringLiteral("Toggle Trigger switches nothing of it"),
                                        QueueTriggerWithoutIt(kFolderItemTrigger)));
  const TriggerState folderItem =
      folderItemMaker == TableMaker::Other ? TriggerState::Missing : ProbeTrigger(state, kFolderItemTrigger);
  if (folderItem == TriggerState::Unknown ||
      (folderItem != TriggerState::Missing && SwitchTrigger(state, kFolderItemTrigger, enable) != wanted))
    return fail();
  const TriggerState profile = SwitchTrigger(state, kProfileTrigger, enable);
  RecordProfileTriggerStatus(state, library, StatusNumber(profile));
  ShowTriggerToggle(state, StatusNumber(profile));
  if (profile != wanted) return fail();
  ShowMessage(state, QStringLiteral("Triggers toggled"), BoxIcon::Information);
}

void RunTriggerCommand(SharedState& state, const QString& source, void (*steps)(SharedState&),
                       const QString& separator) {
  if (LibraryObjectMissing(state)) return;
  ShowBusy(state, true);
  MonitorHeartbeat(state);
  LibraryCommand command(state, true);
  command.Run(source, [&] { steps(state); });
  command.Close(separator);
}

}  // namespace

void MNAmbrellisReInstallTriggers_Click(SharedState& state) {
  RunTriggerCommand(state, QStringLiteral("MNAmbrellisReInstallTriggers_Click"), ReInstall, EqualsLine());
}

void MNAmbrellisToggleTrigger_Click(SharedState& state) {
  RunTriggerCommand(state, QStringLiteral("MNAmbrellisToggleTrigger_Click"), Toggle, DashLine());
}

}  // namespace amb
