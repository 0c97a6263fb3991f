/*
 * Points the users' workspace items that link a folder about to be removed at the folder that kept
 * its contents. RepointWorkspaceItems connects each session library in turn and calls
 * RepointInLibrary. That call follows the library's WorkspaceProfileForm flag: profile-form
 * libraries get the FOLDER_ITEM update, the others the REGISTRY update of item nodes. Registry
 * libraries whose rows changed are noted in the run's RepointedLibraries, and
 * RemoveRepeatedWorkspaceItems later reads that list to pick where the repeat-removal service
 * runs. Both walks connect the entry library again at the end.
 */
#include "tools/folders/WorkspaceRepointing.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/RegistryDataLiterals.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "tools/folders/DuplicateMergeRun.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

// The item nodes that link folder `number` of `library`: folder items only, never quick searches.
QString FolderItemsLinking(const SharedState& state, const QString& number, const QString& library) {
  // The three conditions meet on ENTITYID, so a node is returned only when it has a LINKID row for
  // the number, a LIBRARY row for the library and a TYPE row of FOLDER.
  return QStringLiteral(
             "SELECT ENTITYID FROM [OWNER].REGISTRY "
             "WHERE NAME = 'LINKID' AND DATA%1 "
             "AND ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'LIBRARY' AND DATA%2) "
             "AND ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'TYPE' AND DATA%3)")
      .arg(DataIs(state, number), DataIs(state, library), DataIs(state, QStringLiteral("FOLDER")));
}

// The items' link and, when the survivor's name is known, their texts change in one statement: a
// failure leaves every item as it was, to be repointed by a later run that finds the folder again.
int RepointRegistryItems(SharedState& state, const WorkspaceReplacement& e, bool* failed) {
  const QString items = FolderItemsLinking(state, e.Removed, e.RemovedLibrary);
  // Without a survivor name only the LINKID row changes, and the item keeps its old texts.
  if (e.SurvivorName.isEmpty())
    return RunChange(state,
                     QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = '%1' "
                                    "WHERE NAME = 'LINKID' AND ENTITYID IN (%2)")
                         .arg(e.Survivor, items),
                     failed);
  // With a name, one UPDATE touches four rows of each item: LINKID gets the survivor's number,
  // while NAME, DESCRIPTION and LINKNAME all get its name, passed through FixSQLText for the
  // quoted literal.
  return RunChange(
      state,
      QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = CASE WHEN NAME = 'LINKID' THEN '%1' ELSE '%2' END "
                     "WHERE NAME IN ('LINKID', 'NAME', 'DESCRIPTION', 'LINKNAME') AND ENTITYID IN (%3)")
          .arg(e.Survivor, FixSQLText(e.SurvivorName), items),
      failed);
}

bool Usable(const WorkspaceReplacement& e) {
  // An entry whose survivor or removed number reads as 0, or that names no library, is passed over
  // by both repointing paths.
  return Val(e.Survivor) != 0 && Val(e.Removed) != 0 && !e.RemovedLibrary.isEmpty();
}

bool RepointInLibrary(SharedState& state, DuplicateMergeRun& run, const WorkspaceReplacement& e) {
  const QString library = ConnectedLibraryName(state);
  ShowStatus(
      state,
      QStringLiteral("Replacing workspace item(s) of folder #%1 in library %2").arg(e.Removed, library));
  WriteLog(state, DashLine());
  bool failed = false;
  // Profile-form libraries keep workspace links in FOLDER_ITEM, so the registry update is not run
  // and the library is never noted in RepointedLibraries.
  if (state.Library.WorkspaceProfileForm) {
    RepointWorkspaceProfileLinks(state, e, &failed);
    return !failed;
  }
  // A library is noted once, and only when at least one registry row changed.
  if (RepointRegistryItems(state, e, &failed) != 0 && !run.RepointedLibraries.contains(library))
    run.RepointedLibraries << library;
  return !failed;
}

// Whether the connected library keeps workspace items that open folders: repeats among them may be
// left by an earlier run stopped before it removed them, when no item is repointed now.
bool HoldsFolderItems(SharedState& state) {
  // Profile-form libraries are never reported here, and RepointInLibrary never notes them, so
  // repeat removal never runs for them.
  if (state.Library.WorkspaceProfileForm) return false;
  return RunForNumber(state,
                      QStringLiteral("SELECT COUNT(*) FROM [OWNER].REGISTRY WHERE NAME = 'TYPE' AND DATA") +
                          DataIs(state, QStringLiteral("FOLDER"))) > 0;
}

}  // namespace

int RepointWorkspaceProfileLinks(SharedState& state, const WorkspaceReplacement& replacement, bool* failed) {
  if (!state.Library.WorkspaceProfileForm || !Usable(replacement)) return 0;
  // Only links that point at the removed folder's library and whose parent is a workspace profile
  // (ITEM_TYPE 'W') of the connected library change; other filings of the removed folder are left
  // as they are.
  return RunChange(
      state,
      QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET DOCNUMBER = %1 "
                     "WHERE DOCNUMBER = %2 AND LIBRARY = %3 AND PARENT_LIBRARY = %4 "
                     "AND PARENT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE ITEM_TYPE = 'W')")
          .arg(FormatWhole(Val(replacement.Survivor)), FormatWhole(Val(replacement.Removed)),
               RemoteLibraryIdSql(replacement.RemovedLibrary),
               RemoteLibraryIdSql(ConnectedLibraryName(state))),
      failed);
}

bool RepointWorkspaceItems(SharedState& state, DuplicateMergeRun& run,
                           const WorkspaceReplacement& replacement) {
  const QString entryLibrary = ConnectedLibraryName(state);
  // Having nothing to repoint counts as success, so the caller may go on to remove the folder.
  if (!Usable(replacement) || !state.Session.LibsObject) return true;
  bool repointed = true;
  const int libraries = state.Session.LibsObject->Count();
  for (int i = 1; i <= libraries; ++i) {
    bool done = false;
    // A skipped error while connecting or repointing leaves done false. That marks the whole walk
    // failed, while the remaining libraries are still tried.
    Skippable([&] {
      done = ConnectLibrary(state, state.Session.LibsObject->Item(i)->Name()) &&
             RepointInLibrary(state, run, replacement);
    });
    if (!done) repointed = false;
  }
  // The entry library is connected again even after failures, and the result of that connect does
  // not change the return value.
  Skippable([&] { ConnectLibrary(state, entryLibrary); });
  return repointed;
}

void RemoveRepeatedWorkspaceItems(SharedState& state, const DuplicateMergeRun& run,
                                  const MergeServices& services) {
  if (!services.RemoveDupWorkspaces || !state.Session.LibsObject) return;
  const QString entryLibrary = ConnectedLibraryName(state);
  const int libraries = state.Session.LibsObject->Count();
  for (int i = 1; i <= libraries; ++i)
    Skippable([&] {
      // A library that cannot be connected is passed over.
      if (!ConnectLibrary(state, state.Session.LibsObject->Item(i)->Name())) return;
      const QString library = ConnectedLibraryName(state);
      if (run.RepointedLibraries.contains(library) || HoldsFolderItems(state))
        services.RemoveDupWorkspaces(state, library);
    });
  // The progress labels are blanked once every library has been visited.
  SetLabel(state, "LabelTotal", QString());
  SetLabel(state, "LabelRead", QString());
  SetLabel(state, "LabelNF", QString());
  Skippable([&] { ConnectLibrary(state, entryLibrary); });
}

}  // namespace amb
