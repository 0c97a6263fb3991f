#pragma once
// A rule stored in a bench library as a user stores one: through the editor's Save, which writes the
// rule's and the general settings' rows and makes the indexes the stored rules need.
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/rules/RuleRecord.h"
#include "editor/RulesSave.h"
#include "editor/SelectionMarks.h"

namespace amb::bench {

// The general settings as the editor shows them for the connected library.
inline GeneralSettingsForm ShownSettings(const SharedState& state) {
  GeneralSettingsForm form;
  const QString none = QStringLiteral("***NONE***");
  form.ProfileExcludeColumn = form.DefaultFolderLibrary = form.PeopleWsColumn = none;
  form.DefaultWorkspace = state.Rules.DefaultWorkspace;
  form.EmailServer = state.Rules.EmailServer;
  form.MaxItemsToSort = FormatWhole(state.Rules.MaxItemsToSort);
  form.ContinueOnMove = state.Rules.ContinueOnMove;
  form.ReprofileOnMove = state.Rules.ReprofileOnMove;
  form.WorkspaceThisUser = state.Rules.WorkspaceThisUser;
  form.TopLevelWarning = state.Rules.TopLevelWarning;
  form.DoDeletedDocs = state.Rules.DoDeletedDocs;
  return form;
}

// The connected library's first rule (the default rule the program made for a library that stores
// none), renamed `name` and changed by `adjust`, saved as the editor's Save button saves it; true
// when the library took it.
template <typename Adjust>
bool SaveFirstRule(SharedState& state, const QString& library, const QString& name, Adjust&& adjust) {
  RuleRecord& rule = state.Rules.RulesArray[1];
  rule[RuleName] = name;
  adjust(rule);
  std::vector<SaveLibraryNode> nodes{{library, true, {}}};
  for (const QString& listed : ListedRuleNames(state)) nodes[0].Rules.push_back({listed, true});
  const SaveCounts counts = SaveToLibraries(state, nodes, ShownSettings(state), {});
  return counts.RulesSaved == 1 && counts.LibrariesNotSaved == 0;
}

}  // namespace amb::bench
