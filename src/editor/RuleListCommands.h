#pragma once
// The commands that change the rule list: New, Copy, Rename, Remove and the two moves. They work on
// the rules in memory and on the values of the rule controls (`form`); nothing reaches a library
// until the rules are saved. Each returns what the window has to redraw.
#include "editor/RuleBinding.h"

namespace amb {

struct SharedState;

struct RuleListChange {
  bool Changed = false;         // the list, the shown rule or `form` changed
  bool ResetLibraries = false;  // the libraries tree lists the rules anew on its next expansion
};

inline const QString kNewRuleCriteria = QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'");

RuleListChange NewRuleCommand(SharedState& state, RuleEditorState& editor, RuleControls& form);
RuleListChange CopyRuleCommand(SharedState& state, RuleEditorState& editor, RuleControls& form);
RuleListChange RenameRuleCommand(SharedState& state, RuleEditorState& editor);
RuleListChange RemoveRuleCommand(SharedState& state, RuleEditorState& editor);
// `down` moves the shown rule one place down, otherwise up; the controls' unsaved edits go with it.
RuleListChange MoveRuleCommand(SharedState& state, RuleEditorState& editor, RuleControls& form, bool down);

// The record a new rule starts with.
RuleRecord NewEditorRule(const QString& library, const QString& name);

}  // namespace amb
