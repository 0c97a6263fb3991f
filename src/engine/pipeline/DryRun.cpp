/*
 * Expands a document's matched rules without filing, so the folder levels a run would build can be
 * shown. ExpandDocument connects the document library, matches rules and runs each rule's
 * expansion with a LevelRecorder in place of the folder stages. Each level the expansion reaches
 * is therefore recorded instead of being found or created. The library connected at entry is
 * connected again at the end, and rules appear in matching order.
 */
#include "engine/pipeline/DryRun.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FolderStages.h"
#include "engine/pipeline/ProfileLookups.h"
#include "engine/pipeline/RuleExpansion.h"
#include "engine/pipeline/RuleMatcher.h"

namespace amb {

namespace {

// Records each level instead of finding its folders.
class LevelRecorder : public FolderStages {
 public:
  explicit LevelRecorder(ExpandedRule& rule) : rule_(rule) {}

  StageEnd FolderLevel(SharedState&, DocumentRun& doc, int) override {
    // Copies the level's library and folder names and the user id of each workspace user, then
    // returns Next so the expansion goes on to the following level.
    ExpandedLevel level{doc.Folder_Library, doc.LevelFolderNames, {}};
    for (const WorkspaceUser& user : doc.WorkspaceUsers) level.WorkspaceUsers << user.UserId;
    rule_.Levels.push_back(level);
    return StageEnd::Next;
  }
  // The other stages do nothing; folder items and moves report false.
  StageEnd WorkspaceLevel(SharedState&, DocumentRun&, int) override { return StageEnd::Next; }
  void FileIntoFolder(SharedState&, DocumentRun&) override {}
  bool ProcessFolderItem(SharedState&, int, const QString&) override { return false; }
  bool MoveDoc(SharedState&, int, int, const QString&, const QString&, int) override { return false; }

 private:
  ExpandedRule& rule_;
};

QString LastEditDate(SharedState& state, int Docnumber) {
  const QString stored =
      RunForValue(state, QStringLiteral("SELECT LAST_EDIT_DATE FROM [OWNER].PROFILE WHERE DOCNUMBER = ") +
                             QString::number(Docnumber));
  // The first ten characters of the trimmed stored value are used as they stand, without parsing.
  return Trim(stored).left(10);
}

}  // namespace

DocumentExpansion ExpandDocument(SharedState& state, int Docnumber, const QString& Document_Library) {
  DocumentExpansion expansion;
  const QString starting = ConnectedLibraryName(state);
  StartDocumentTables(state);
  // When the document library cannot be connected, the empty expansion returns at once, before the
  // starting library is reconnected.
  if (!ConnectLibrary(state, Document_Library)) return expansion;
  DocumentRun doc;
  doc.Docnumber = Docnumber;
  doc.Document_Library = Document_Library;
  doc.Folder_Library = Document_Library;
  doc.FolderLibraryAtRuleLoop = Document_Library;
  doc.DocumentDate = LastEditDate(state, Docnumber);
  // A matching that failed part-way shows no rule rather than some of them.
  if (GetRules(state, Docnumber, Document_Library) < 0) state.Pipeline.MatchedRules.clear();
  // The loop runs over a copy of MatchedRules, so it does not depend on the shared list while
  // rules are expanded.
  for (const int number : std::vector<int>(state.Pipeline.MatchedRules)) {
    ConnectLibrary(state, Document_Library);
    doc.Folder_Library = doc.FolderLibraryAtRuleLoop;
    doc.Rule = number;
    ExpandedRule rule;
    rule.Rule = number;
    rule.Name = state.Rules.RulesArray[static_cast<size_t>(number)][RuleName];
    // A rule without a template is left out of the result entirely.
    if (Trim(state.Rules.RulesArray[static_cast<size_t>(number)][RuleTemplate]).isEmpty()) continue;
    ReadRuleValues(state, doc);
    LevelRecorder recorder(rule);
    rule.End = ExpandRule(state, doc, &recorder);
    expansion.Rules.push_back(rule);
    // A rule that ends the document is kept in the result, and no later rule is expanded.
    if (rule.End == StageEnd::EndDocument) break;
  }
  ConnectLibrary(state, starting);
  return expansion;
}

}  // namespace amb
