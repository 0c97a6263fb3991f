/*
 * Carries out the rule-list commands on the rules held in memory: each asks its question, checks
 * the answer with the RuleNames checks, then edits state.Rules.RulesArray and editor.RuleList side
 * by side and returns what to redraw. The two are kept in step by position: list entry i is record
 * i + 1, and editor.ShownRule counts from 1, with 0 for no rule. editor.RenamedFrom maps a new or
 * renamed rule's upper-case name to the name its stored rows carry. New and Copy hand the shown
 * rule to SetRule before appending, and ShowAppended calls SetRule with the new rule afterwards.
 */
#include "editor/RuleListCommands.h"

#include "common/Dialogs.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "editor/RuleNames.h"
#include "editor/TemplateChain.h"

namespace amb {

namespace {

const QString kNameTitle = QStringLiteral("Create a new folder rule");

// The trimmed answer of the input box; nothing for Cancel or a blank answer.
std::optional<QString> AskName(SharedState& state, const QString& prompt, const QString& defaultText) {
  // With no dialog the answer counts as Cancel, so the command does nothing.
  if (!state.Dialog) return std::nullopt;
  const std::optional<QString> answer = state.Dialog->InputBox(prompt, kNameTitle, defaultText);
  // A blank answer is treated as Cancel; the trimmed answer is what the name checks see and what
  // gets stored.
  if (!answer || Trim(*answer).isEmpty()) return std::nullopt;
  return Trim(*answer);
}

// True after telling the user why, when a name check gave a reason; an empty reason lets the
// command go on.
bool Refused(SharedState& state, const QString& refusal) {
  if (refusal.isEmpty()) return false;
  ShowMessage(state, refusal, BoxIcon::Information);
  return true;
}

// Rule records beyond RuleCount (a store grown earlier) are dropped before one is appended. The new
// rule has no stored rows, whatever rule had its name before.
int AppendRecord(SharedState& state, RuleEditorState& editor, RuleRecord record) {
  // The empty value stands for no stored name, and RenameRuleCommand carries it over to each later
  // name of this rule.
  editor.RenamedFrom.insert(record[RuleName].toUpper(), QString());
  auto& rules = state.Rules.RulesArray;
  // Example: RuleCount 3 with seven records (indices 0 to 6) is cut to four, the new record lands
  // at index 4, and RuleCount becomes 4, which is returned.
  rules.resize(static_cast<size_t>(state.Rules.RuleCount) + 1);
  rules.push_back(std::move(record));
  state.Rules.RuleCount = static_cast<int>(rules.size()) - 1;
  editor.RuleList << rules.back()[RuleName];
  return state.Rules.RuleCount;
}

// Shows the appended rule, as choosing it in the list would.
void ShowAppended(SharedState& state, RuleEditorState& editor, RuleControls& form, int rule) {
  // Set before SetRule, so both the editor state and the controls name the appended rule.
  editor.ShownRule = rule;
  SetRule(state, editor, rule, 0, form);
}

QString ShownEntry(const RuleEditorState& editor) {
  // ShownRule counts from 1; 0 or a rule past the list gives an empty name, and the copy prompt
  // then names no rule.
  const int i = editor.ShownRule - 1;
  return i >= 0 && i < editor.RuleList.size() ? editor.RuleList[i] : QString();
}

}  // namespace

RuleRecord NewEditorRule(const QString& library, const QString& name) {
  RuleRecord rule;
  // Fields RuleLibrary to RuleOverrideRuleParameters come from NewRuleRecord, except
  // RuleRootFolder and RuleUseMasterLibrary, which keep the empty record's values.
  const RuleRecord defaults = NewRuleRecord(library, name);
  for (int field = RuleLibrary; field <= RuleOverrideRuleParameters; ++field)
    if (field != RuleRootFolder && field != RuleUseMasterLibrary) rule[field] = defaults[field];
  // These replace NewRuleRecord's values: both quick-search positions 0, no folder form or
  // master-folder library, the default profile form and the all-modules purpose.
  rule[RuleQuicksearchAuthor] = QStringLiteral("0");
  rule[RuleQuicksearchTypist] = QStringLiteral("0");
  rule[RuleForm].clear();
  rule[RuleMasterfolderLibrary].clear();
  rule[RuleProfileForm] = kDefaultFormChoice;
  rule[RulePurpose] = kAllModulesPurpose;
  return rule;
}

RuleListChange NewRuleCommand(SharedState& state, RuleEditorState& editor, RuleControls& form) {
  // The library's owner name is put before FOLDER in the SQL statement the prompt shows.
  const QString prompt =
      QStringLiteral("Enter in the name for the new rule you want to create. \n") +
      QStringLiteral(
          "Note that if you are going to create the top-level folders manually and use those folders "
          "as part of the template for this rule, you MUST run the following SQL Statement in the "
          "folder library for that folder: \n") +
      QStringLiteral(
          "UPDATE %1.FOLDER SET LAST_UPDATE = GETUTCDATE(), "
          "PATH = 'AMBRELLIS [followed by the name of the rule in UPPER CASE]' WHERE DOCNUMBER = x\n")
          .arg(state.Library.OwnerName) +
      QStringLiteral("(where 'x' is the document number of the folder you manually created).");
  const std::optional<QString> name =
      AskName(state, prompt, DefaultRuleName(ConnectedUserId(state), state.Rules.RuleCount));
  // A name matching any entry, removed ones included, or one the column cannot hold, is refused
  // with a message and nothing changes.
  if (!name || Refused(state, NewRuleNameRefusal(editor.RuleList, *name, ColumnUnitsOf(state)))) return {};
  // Called while ShownRule still names the rule shown before the append.
  SetRule(state, editor, 0, editor.ShownRule, form);
  const int rule = AppendRecord(state, editor, NewEditorRule(ConnectedLibraryName(state), *name));
  ShowAppended(state, editor, form, rule);
  // Set after ShowAppended, so it replaces the criteria loaded from the new record.
  form.Criteria = kNewRuleCriteria;
  // The first level of an empty template, as the template's own Insert Below makes it: without parse
  // characters, so that it can be dragged.
  if (form.Template.empty()) InsertLevelBelow(form.Template, 0);
  WriteLog(state, DashLine());
  // Both the list and the libraries tree need redrawing.
  return {true, true};
}

RuleListChange CopyRuleCommand(SharedState& state, RuleEditorState& editor, RuleControls& form) {
  const QString prompt =
      QStringLiteral(
          "You are about to copy rule %1 to a new rule. Enter in a name for this new rule.This "
          "will also be the name of any new workspaces that will be created for users with "
          "the Enhanced Subscription and Security Module:")
          .arg(ShownEntry(editor));
  const std::optional<QString> name =
      AskName(state, prompt, DefaultRuleName(ConnectedUserId(state), state.Rules.RuleCount));
  if (!name || Refused(state, NewRuleNameRefusal(editor.RuleList, *name, ColumnUnitsOf(state)))) return {};
  // Called before the shown record is read, as in NewRuleCommand, so the copy is taken after
  // SetRule has run with the controls.
  SetRule(state, editor, 0, editor.ShownRule, form);
  RuleRecord copy;
  // With no rule shown the copy is empty apart from its name; only fields RuleLibrary to
  // RuleOverrideRuleParameters are copied.
  if (editor.ShownRule >= 1 && editor.ShownRule <= state.Rules.RuleCount) {
    const RuleRecord& from = state.Rules.RulesArray[static_cast<size_t>(editor.ShownRule)];
    for (int field = RuleLibrary; field <= RuleOverrideRuleParameters; ++field) copy[field] = from[field];
  }
  copy[RuleName] = *name;
  const int rule = AppendRecord(state, editor, std::move(copy));
  ShowAppended(state, editor, form, rule);
  WriteLog(state, DashLine());
  return {true, true};
}

RuleListChange RenameRuleCommand(SharedState& state, RuleEditorState& editor) {
  const int rule = editor.ShownRule;
  // Only a shown rule that has both a list entry and a record can be renamed.
  if (rule < 1 || rule > editor.RuleList.size() || rule > state.Rules.RuleCount) return {};
  const std::optional<QString> name =
      AskName(state, QStringLiteral("Enter in the new name for this rule:"), editor.RuleList[rule - 1]);
  if (!name || Refused(state, RenameRefusal(editor.RuleList, rule - 1, *name, ColumnUnitsOf(state))))
    return {};
  const QString before = editor.RuleList[rule - 1].toUpper();
  // The stored name follows the rule through every rename: stored as A and renamed B gives B to A;
  // renamed again to C, the B entry is taken out and C to A goes in. A rule never renamed maps to
  // its current upper-case name, and a new rule keeps the empty value AppendRecord gave it.
  const QString stored = editor.RenamedFrom.contains(before) ? editor.RenamedFrom.take(before) : before;
  editor.RenamedFrom.insert(name->toUpper(), stored);
  editor.RuleList[rule - 1] = *name;
  // Rule i's record sits at index i, one past its list entry.
  state.Rules.RulesArray[static_cast<size_t>(rule)][RuleName] = *name;
  return {true, true};
}

RuleListChange RemoveRuleCommand(SharedState& state, RuleEditorState& editor) {
  const int rule = editor.ShownRule;
  if (rule < 1 || rule > editor.RuleList.size() || rule > state.Rules.RuleCount) return {};
  // The marker depends on the position, so rules removed at different positions get different
  // names.
  const QString marker = RemovedRuleMarker(rule);
  // A rule whose entry already shows its marker is left as it is.
  if (editor.RuleList[rule - 1] == marker) return {};
  if (ShowMessage(
          state,
          QStringLiteral("Are you sure you want to remove the rule %1?").arg(editor.RuleList[rule - 1]),
          BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return {};
  // The record keeps its place; only its name becomes the marker, and its RenamedFrom entry is
  // dropped.
  editor.RenamedFrom.remove(editor.RuleList[rule - 1].toUpper());
  editor.RuleList[rule - 1] = marker;
  state.Rules.RulesArray[static_cast<size_t>(rule)][RuleName] = marker;
  return {true, true};
}

RuleListChange MoveRuleCommand(SharedState& state, RuleEditorState& editor, RuleControls& form, bool down) {
  // i is the list position from 0; the record it shows is at i + 1.
  const int i = editor.ShownRule - 1;
  const int n = static_cast<int>(editor.RuleList.size());
  // The first entry never moves: down needs i from 1 to n - 2, up needs i from 2 to n - 1.
  // Example: five entries with ShownRule 3 (i = 2) moved up swaps entries 2 and 1 and records 3
  // and 2, and ShownRule becomes 2.
  if (down ? (i <= 0 || i >= n - 1) : (i <= 1 || i >= n)) return {};
  // Refused while the list has more entries than there are records, since each swapped entry needs
  // its record.
  if (n > state.Rules.RuleCount) return {};
  const int j = down ? i + 1 : i - 1;
  editor.RuleList.swapItemsAt(i, j);
  std::swap(state.Rules.RulesArray[static_cast<size_t>(i + 1)],
            state.Rules.RulesArray[static_cast<size_t>(j + 1)]);
  editor.ShownRule = j + 1;
  // Called after the swap with the rule's new position, so the controls' unsaved edits go with the
  // moved rule.
  SetRule(state, editor, 0, editor.ShownRule, form);
  ShowMessage(state,
              QStringLiteral("%1 moved %2 to rule #%3 of %4")
                  .arg(editor.RuleList[j], down ? QStringLiteral("down") : QStringLiteral("up"),
                       QString::number(j + 1), QString::number(n)),
              BoxIcon::Information);
  WriteLog(state, DashLine());
  // Only the list and the shown rule change; the libraries tree is left as it is.
  return {true, false};
}

}  // namespace amb
