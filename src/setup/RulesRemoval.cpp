#include "setup/RulesRemoval.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/rules/RuleIndexes.h"
#include "setup/LibraryCommand.h"

namespace amb {

namespace {

// True when the program goes on after the rows were removed.
bool RemoveRules(SharedState& state, const RulesRemovalWindow& window) {
  if (!SelectLibrary(state)) return true;
  const QString library = ConnectedLibraryName(state);
  if (ShowMessage(
          state,
          QStringLiteral("Continue removing Ambrellis rules and settings from library %1?").arg(library),
          BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return true;
  const QString head = QStringLiteral("The %1 rules and settings in library %2 ").arg(kProductName, library);
  // The indexes the removed rules needed: once they are gone, nothing else tells which were ours.
  const QStringList former = RuleIndexNames(state);
  if (!RunAccepted(state,
                   QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS WHERE MASTER_KEY = 'AMBRELLIS'"))) {
    const QString failure =
        head +
        QStringLiteral("were not removed - Check %1 for any errors.").arg(state.Program.CurrentLogFile);
    ShowStatus(state, failure);
    ShowMessage(state, failure, BoxIcon::Exclamation);
    return true;
  }
  // Only the default rule is left to need an index; one that stays is told in the log.
  MatchRuleIndexes(state, former);
  const QString message =
      head + QStringLiteral("were successfully removed.\r\n\r\nI WILL NOW CLOSE THE PROGRAM.");
  ShowMessage(state, message, BoxIcon::Information);
  if (window.ClearRulesTree) window.ClearRulesTree();
  if (window.Unload && !window.Unload()) return false;
  ShowStatus(state, message);
  ShowMessage(state, message, BoxIcon::Information);
  return true;
}

}  // namespace

void MNAmbrellisRemoveRules_Click(SharedState& state, const RulesRemovalWindow& window) {
  if (LibraryObjectMissing(state)) return;
  ShowBusy(state, true);
  MonitorHeartbeat(state);
  LibraryCommand command(state, true);
  bool goesOn = true;
  command.Run(QStringLiteral("MNAmbrellisRemoveRules_Click"), [&] { goesOn = RemoveRules(state, window); });
  if (goesOn) command.Close(EqualsLine());
}

}  // namespace amb
