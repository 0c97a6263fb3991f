/*
 * Moves the editor between rules. Before another rule is shown, the controls of the rule they
 * showed are written into its record. The requested record is then loaded into the controls.
 * Storing warns, through the log and a message box, about a missing name, criteria or template,
 * but still stores. Showing refuses a record the controls cannot hold and leaves the form as it
 * was. Dash lines in the log separate each switch. RuleButtonStates derives which list buttons are
 * enabled from the entry count and the selection.
 */
#include "editor/RuleBinding.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"

namespace amb {

namespace {

bool IsRule(const SharedState& state, int rule) {
  // Valid rules run from 1 to RuleCount and must also index into RulesArray. Slot 0 is never a
  // rule.
  return rule >= 1 && rule <= state.Rules.RuleCount && rule < static_cast<int>(state.Rules.RulesArray.size());
}

void Warn(SharedState& state, const QString& text) {
  LogWithDash(state, text);
  ShowMessage(state, text, BoxIcon::Exclamation);
}

void Store(SharedState& state, RuleEditorState& editor, int rule, const RuleControls& form) {
  RuleRecord& record = state.Rules.RulesArray[static_cast<size_t>(rule)];
  // List entry k - 1 names rule k. When the list is shorter, the record keeps its own name.
  const QString entry = rule - 1 < editor.RuleList.size() ? editor.RuleList[rule - 1] : record[RuleName];
  LogWithDash(state, QStringLiteral("Reading rule nodes"));
  LogWithDash(state, QStringLiteral("Setting original rule values"));
  StoreRuleControls(form, record, ConnectedLibraryName(state), entry, editor.Lists);
  // These warnings do not stop the store: the record already holds the controls' values.
  if (record[RuleName].isEmpty() || record[RuleCriteria].isEmpty())
    Warn(state, QStringLiteral(
                    "Warning: the current rule has no Name or Parameters specified - it will not be saved"));
  if (record[RuleTemplate].isEmpty())
    Warn(state, QStringLiteral("Warning: the current rule has no Template specified - it will not be saved"));
}

RuleShown Show(SharedState& state, RuleEditorState& editor, int rule, RuleControls& form) {
  RuleRecord& record = state.Rules.RulesArray[static_cast<size_t>(rule)];
  // A record with no name shows nothing and leaves `form` untouched.
  if (record[RuleName].isEmpty()) return RuleShown::Nothing;
  LogWithDash(state, QStringLiteral("Setting current rule templates"));
  RuleControlsLoad load = LoadRuleControls(record, editor.Lists);
  // On failure `form` is never assigned, so it keeps the previous rule's values.
  if (!load.Form) {
    const QString name = rule - 1 < editor.RuleList.size() ? editor.RuleList[rule - 1] : record[RuleName];
    LogError(state, 0, QStringLiteral("SetRule"), load.Error);
    const QString text = QStringLiteral("Error: Unable to process rule ") + name;
    WriteLog(state, text);
    ShowMessage(state, text, BoxIcon::Exclamation);
    WriteLog(state, DashLine());
    return RuleShown::Refused;
  }
  LogWithDash(state, QStringLiteral("Setting remaining current rule values"));
  form = std::move(*load.Form);
  return RuleShown::Shown;
}

}  // namespace

RuleShown SetRule(SharedState& state, RuleEditorState& editor, int currentRule, int orgRule,
                  RuleControls& form) {
  RuleShown shown = RuleShown::Nothing;
  if (currentRule != orgRule) {
    if (orgRule > 0 && IsRule(state, orgRule)) Store(state, editor, orgRule, form);
    if (IsRule(state, currentRule)) shown = Show(state, editor, currentRule, form);
  }
  // A refusal has already written its own dash line in Show, so a second one is skipped.
  if (shown != RuleShown::Refused) WriteLog(state, DashLine());
  return shown;
}

RuleButtons RuleButtonStates(int count, int selected) {
  RuleButtons buttons;
  // For example, count 3 with entry 1 selected gives MoveUp false (1 < 2) and MoveDown true (2 <
  // 3). Selecting entry 2 gives the reverse. Rename keeps its default of true.
  buttons.Remove = count > 1;
  if (count >= 2) {
    buttons.MoveUp = selected >= 2;
    buttons.MoveDown = selected + 1 < count;
  }
  return buttons;
}

}  // namespace amb
