/*
 * Finds or creates the folders of one template level through the given FolderOperations, in the
 * order of doc.LevelFolderNames, all under doc.ParentFolderNumber. A found folder that has a
 * parent is filed into it with AddFolderItem. A missing folder is created when the rule's
 * auto-create setting is 1, and a missing top-level folder may first need the user's answer. Each
 * outcome maps to StageEnd: Next, LeaveRule or EndDocument. Filing and creation are timed into the
 * run's stage totals, and a StepDeferral tells a deferred step apart from an error.
 */
#include "engine/pipeline/LevelFolderChain.h"

#include <QDateTime>
#include <QStringBuilder>

#include "common/CommandSwitches.h"
#include "common/Dialogs.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FolderOperations.h"
#include "engine/pipeline/LevelBuiltins.h"
#include "engine/pipeline/StageTimes.h"
#include "filing/FilingSteps.h"

namespace amb {

namespace {

const RuleRecord& RuleOf(const SharedState& state, const DocumentRun& doc) {
  return state.Rules.RulesArray[static_cast<size_t>(doc.Rule)];
}

// False ends the document. Nobody answers a box in a run started by "/G", so there the question
// counts as declined and the document waits for an attended run.
bool TopLevelFolderAllowed(SharedState& state, const DocumentRun& doc) {
  const QString library = ConnectedLibraryName(state);
  const QString name = InQuotes(doc.LevelFolderName);
  // Only a setting of 1 asks the question; any other value creates the folder with just a log
  // line.
  if (state.Rules.TopLevelWarning != 1) {
    LogWithDash(state, QStringLiteral("I will create a top-level folder named ") + name +
                           QStringLiteral(" in library ") + library);
    return true;
  }
  // The command line is uppercased first, so "/g" counts too.
  if (HasSwitch(state.Program.CommandLine.toUpper(), QStringLiteral("/G"))) {
    LogWithDash(state, QStringLiteral("Warning: Not creating a top-level folder named ") + name +
                           QStringLiteral(" in library ") + library +
                           QStringLiteral(" - an unattended run cannot ask for confirmation; document #") +
                           QString::number(doc.Docnumber) + QStringLiteral(" stays queued"));
    // Waiting for a person is no failed attempt: the row is not given up at the retry limit.
    state.Run.FilingDeferred = true;
    return false;
  }
  const QString question = QStringLiteral("You are about to create a top-level folder named ") + name +
                           QStringLiteral(" in library ") + library + QStringLiteral(" at ") +
                           state.Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                           QStringLiteral(" - Are you sure you want to continue?");
  // With no dialog available the answer counts as No, so the document ends without a question
  // being shown.
  const BoxAnswer answer =
      state.Dialog
          ? state.Dialog->MessageBox({question, state.Program.AppTitle, BoxButtons::YesNo, BoxIcon::Question})
          : BoxAnswer::No;
  if (answer == BoxAnswer::Yes) return true;
  // A declined question does not set FilingDeferred, unlike the unattended case.
  ShowStatus(state, QStringLiteral("You have decided not to create a top-level folder named ") + name);
  WriteLog(state, DashLine());
  return false;
}

// A found sub-folder filed into its parent; false leaves the rule.
bool FileFoundFolder(SharedState& state, DocumentRun& doc, FolderOperations& folders) {
  ShowStatus(state, u"Processing AddFolderItem for folder #" % QString::number(doc.LevelFolderNumber) %
                        u" in library " % doc.LevelItemLibrary % u" to folder #" %
                        QString::number(doc.ParentFolderNumber) % u" in library " % doc.Folder_Library);
  WriteLog(state, DashLine());
  // The timing covers only the AddFolderItem call.
  const QElapsedTimer start = StartTiming();
  // It is set up before the call so that a deferral raised during AddFolderItem can be told apart
  // from a plain failure below.
  const StepDeferral deferral(state);
  const bool filed =
      folders.AddFolderItem(state, doc.LevelFolderNumber, doc.ParentFolderNumber, QStringLiteral("F"),
                            doc.Rule, doc.Folder_Library, doc.LevelItemLibrary);
  AddStageSeconds(state.Run.FilingSeconds, start);
  ShowStageAverage(state, state.Run.FilingSeconds, QStringLiteral(" seconds/document"));
  // Left for a later pass: the filing said why.
  if (filed || deferral.Deferred()) return filed;
  LogStageError(state, QStringLiteral("Error: Unable to add folder item #") +
                           QString::number(doc.LevelFolderNumber) + QStringLiteral(" in library ") +
                           doc.Folder_Library + QStringLiteral(" to folder #") +
                           QString::number(doc.ParentFolderNumber) + QStringLiteral(" in library ") +
                           doc.Folder_Library);
  return false;
}

// A missing folder created; false leaves the rule.
bool CreateMissingFolder(SharedState& state, DocumentRun& doc, FolderOperations& folders) {
  // The setting is read with ValAsInt, so a blank, 0 or any other value forbids creation.
  if (ValAsInt(RuleOf(state, doc)[RuleAutoCreateFolders]) != 1) {
    LogWithDash(state, QStringLiteral("The Auto-Create Folder option is deselected and one or more ") +
                           QStringLiteral("required folders do not exist - cannot continue with document #") +
                           QString::number(doc.Docnumber) + u'.');
    return false;
  }
  const QElapsedTimer start = StartTiming();
  const StepDeferral deferral(state);
  // The new folder records the document's number and library as its source and gets no search
  // text. CreateFolder files it into the parent already, so no AddFolderItem follows.
  doc.LevelFolderNumber = folders.CreateFolder(
      state, doc.LevelFolderName, doc.ParentFolderNumber, doc.RuleForm, doc.Rule, doc.Folder_Library,
      QVariant(doc.Docnumber), QVariant(doc.Document_Library), QString(), doc.LevelItemLibrary);
  AddStageSeconds(state.Run.FolderSeconds, start);
  // Another workstation is creating it: the creation said so, and the document waits for a later pass.
  if (doc.LevelFolderNumber == 0 && deferral.Deferred()) return false;
  if (doc.LevelFolderNumber == 0) {
    LogStageError(state, QStringLiteral("Error: Unable to create folder ") + InQuotes(doc.LevelFolderName) +
                             QStringLiteral(" in library ") + ConnectedLibraryName(state));
    return false;
  }
  // The average is shown only after a successful creation.
  ShowStageAverage(state, state.Run.FolderSeconds, QStringLiteral(" seconds/folder"));
  return true;
}

// One separate folder name of the level.
StageEnd OneFolder(SharedState& state, DocumentRun& doc, const QString& entry, FolderOperations& folders) {
  // The name loses its "%" signs before the lookup and is also what gets created.
  doc.LevelFolderName = CleanTemplateToken(entry);
  doc.LevelItemLibrary = LevelItemLibraryFor(state, doc, doc.LevelFolderName);
  doc.LevelFolderNumber =
      folders.CheckForFolder(state, doc.LevelFolderName, doc.LevelParseCharacters, doc.ParentFolderNumber,
                             doc.Rule, doc.LevelItemLibrary, doc.Folder_Library);
  // -1 abandons the document before any question or creation.
  if (doc.LevelFolderNumber == -1) return StageEnd::EndDocument;
  // The question is asked only for a missing folder at the top level, where the parent is 0.
  if (doc.ParentFolderNumber == 0 && doc.LevelFolderNumber == 0 && !TopLevelFolderAllowed(state, doc))
    return StageEnd::EndDocument;
  // UpdateFolderProfile later reads this to tell created folders from found ones.
  doc.FolderFound = doc.LevelFolderNumber != 0;
  if (doc.FolderFound) {
    // A found top-level folder has no parent to be filed into.
    if (doc.ParentFolderNumber == 0) return StageEnd::Next;
    return FileFoundFolder(state, doc, folders) ? StageEnd::Next : StageEnd::LeaveRule;
  }
  return CreateMissingFolder(state, doc, folders) ? StageEnd::Next : StageEnd::LeaveRule;
}

}  // namespace

// Example: a rule with e-mail name "Mail" and e-mail library "MAILLIB" matches the folder name "
// mail " regardless of case and outer spaces, so that folder is in MAILLIB. Any other name, or a
// rule with no e-mail library, uses doc.Folder_Library.
QString LevelItemLibraryFor(const SharedState& state, const DocumentRun& doc, const QString& folderName) {
  const RuleRecord& rule = RuleOf(state, doc);
  if (!rule[RuleEmailLibrary].isEmpty() && Trim(folderName).toUpper() == Trim(rule[RuleEmailName]).toUpper())
    return rule[RuleEmailLibrary];
  return doc.Folder_Library;
}

StageEnd RunFolderChain(SharedState& state, DocumentRun& doc, int level, FolderOperations& folders) {
  // The first name that does not return Next ends the level with that result.
  for (const QString& entry : QStringList(doc.LevelFolderNames))
    if (const StageEnd end = OneFolder(state, doc, entry, folders); end != StageEnd::Next) return end;
  // Each level uses its own part of the parse characters; the last part serves every later level.
  if (const int cut = doc.LevelParseCharacters.indexOf(u'\\'); cut >= 0)
    doc.LevelParseCharacters = Trim(doc.LevelParseCharacters.mid(cut + 1));
  // Zero here means no name produced a folder, for example because the name list was empty.
  if (doc.LevelFolderNumber != 0) return StageEnd::Next;
  LogStageError(state, QStringLiteral("Error: Unable to identify the folder for ") +
                           doc.TemplateItems.value(level - 1) +
                           QStringLiteral(" - cannot continue with document #") +
                           QString::number(doc.Docnumber));
  return StageEnd::LeaveRule;
}

}  // namespace amb
