/*
 * Prepares one document for a matched rule, then walks the rule's template level by level.
 * StartDocumentTables clears the per-document pipeline state, and ReadRuleValues copies the rule's
 * fields into the DocumentRun. ExpandRule then chooses the folder library and prepares the
 * template. For each level it opens the level, resolves its column tokens, finishes its names and
 * hands it to the folder stages. Each level's folder number becomes the parent of the next level,
 * so the levels run in order from 1.
 */
#include "engine/pipeline/RuleExpansion.h"

#include <cstdlib>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "engine/pipeline/ColumnTokens.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FolderLibraryChoice.h"
#include "engine/pipeline/FolderStages.h"
#include "engine/pipeline/LevelBuiltins.h"
#include "engine/pipeline/LevelFolderNames.h"
#include "engine/pipeline/StageTimes.h"
#include "engine/pipeline/TemplatePreparation.h"

namespace amb {

void StartDocumentTables(SharedState& state) {
  auto& p = state.Pipeline;
  p.TemplateColumnValues.clear();
  p.RetroactiveQualifiers.clear();
  p.TemplateValueCache.Clear();
  p.AuthorUserId.clear();
  p.TypistUserId.clear();
  p.ResultText.clear();
  p.MadeFolder = {};
}

void ReadRuleValues(SharedState& state, DocumentRun& doc) {
  const RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(doc.Rule)];
  state.Pipeline.RuleSecurityTemplate = Trim(rule[RuleSecurity]);
  doc.RuleForm = Trim(rule[RuleForm]);
  doc.AuthorWSLevel = ValAsInt(rule[RuleWorkspaceAuthor]);
  doc.TypistWSLevel = ValAsInt(rule[RuleWorkspaceTypist]);
  doc.EmailTemplate = Trim(rule[RuleEmailTemplate]);
  doc.EmailLevel = ValAsInt(rule[RuleEmailLevel]);
  doc.RuleAddPGLinks = ValAsInt(rule[RuleAddPgLinks]);
  doc.AddRemoteItems = ValAsInt(rule[RuleAddRemoteItems]);
  doc.AddLocalItems = ValAsInt(rule[RuleAddLocalItems]);
  doc.ProfileForm = Trim(rule[RuleProfileForm]);
  doc.AddLastEditedBy = ValAsInt(rule[RuleAddLastEditedBy]);
  doc.LevelParseCharacters = Trim(rule[RuleParseCharacters]);
  doc.EmailTemplatePieces.clear();
  doc.WorkspaceUsers.clear();

  // A negative age counts as the same number of days, and 0 turns the check off.
  const int age = std::abs(ValAsInt(rule[RuleWorkspaceAge]));
  if (age == 0) return;
  const QString cutOff = state.Now().date().addDays(-age).toString(QStringLiteral("yyyy-MM-dd"));
  // The dates are compared as strings, so this orders them by date only when DocumentDate is also
  // written yyyy-MM-dd. Example: with age 30, a document dated on or after today minus 30 days
  // keeps its workspace levels. An older document loses both levels, and the log notes it only
  // when one of them was set.
  if (cutOff <= doc.DocumentDate) return;
  if (doc.AuthorWSLevel != 0 || doc.TypistWSLevel != 0) {
    WriteLog(state, QStringLiteral("Document #") + QString::number(doc.Docnumber) +
                        QStringLiteral("'s Process Date (") + doc.DocumentDate +
                        QStringLiteral(") is earlier than the designated workspace date range (") + cutOff +
                        u')');
    WriteLog(state, DashLine());
  }
  doc.AuthorWSLevel = 0;
  doc.TypistWSLevel = 0;
}

StageEnd ExpandRule(SharedState& state, DocumentRun& doc, FolderStages* next) {
  ChooseFolderLibrary(state, doc);
  const QString ruleTemplate = Trim(state.Rules.RulesArray[static_cast<size_t>(doc.Rule)][RuleTemplate]);
  if (!PrepareTemplate(state, doc, ruleTemplate)) return StageEnd::EndDocument;
  for (int level = 1; level <= doc.TemplateItems.size(); ++level) {
    if (!OpenLevel(state, doc, level)) return StageEnd::EndDocument;
    if (const StageEnd end = ResolveColumnTokens(state, doc, level); end != StageEnd::Next) return end;
    if (!FinishLevel(state, doc, level)) return StageEnd::EndDocument;
    // With no stages, each level is still resolved and ParentFolderNumber still moves on.
    if (next) {
      // A statement that failed while the level was being resolved ends the document before any
      // folder stage runs.
      if (StatementFailedInDocument(state, doc)) return StageEnd::EndDocument;
      if (const StageEnd end = next->FolderLevel(state, doc, level); end != StageEnd::Next) return end;
      if (const StageEnd end = next->WorkspaceLevel(state, doc, level); end != StageEnd::Next) return end;
    }
    WriteLog(state, DashLine());
    // The folder this level ended on becomes the parent that the next level is filed under.
    doc.ParentFolderNumber = doc.LevelFolderNumber;
  }
  return StageEnd::Next;
}

}  // namespace amb
