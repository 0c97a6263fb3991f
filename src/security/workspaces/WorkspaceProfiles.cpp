/*
 * Finds or makes a user's workspace, a type 'W' profile on the WORKSPACE_PROF form, and links
 * folders into it. CreateWorkspaceProfile runs FindOrCreate: a workspace found by name and author
 * whose folder PATH is set is returned as it is; otherwise the owner's PEOPLE row must be known,
 * and a found workspace is finished, or a new one saved through the library object, finished with
 * SQL and removed again if finishing fails. AddToWorkspaceProfile runs Link, which checks
 * presence, takes the workspace's folder chain lock, adds and saves the folder, and rewrites the
 * chain in name order. Open objects are kept in the session state while in use; both entry points
 * turn a std::exception into a logged error and 0 or Failed.
 */
#include "security/workspaces/WorkspaceProfiles.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

// The form every new workspace profile is made on.
const QString kWorkspaceForm = QStringLiteral("WORKSPACE_PROF");

// The PATH stamp of a finished workspace: a fixed prefix and the rule's name in upper case. A rule
// number outside the loaded rules throws, which CreateWorkspaceProfile turns into a return of 0.
QString PathStamp(const SharedState& state, int ruleNumber) {
  const auto& rules = state.Rules.RulesArray;
  if (ruleNumber < 0 || ruleNumber >= static_cast<int>(rules.size()))
    throw std::out_of_range("rule number outside the loaded rules");
  return QStringLiteral("AMBRELLIS ") + rules[static_cast<size_t>(ruleNumber)][RuleName].toUpper();
}

// LAST_UPDATE takes the server's UTC time along with the stamp; the stamp text goes through
// FixSQLText, the number needs no escaping.
void StampPath(SharedState& state, int number, const QString& stamp) {
  RunAndRelease(state, QStringLiteral("UPDATE [OWNER].FOLDER SET LAST_UPDATE = GETUTCDATE(), PATH = '%1' "
                                      "WHERE DOCNUMBER = %2")
                           .arg(FixSQLText(stamp), QString::number(number)));
}

// FindOrCreate reads a result of 0 as an unknown user.
int PersonNumber(SharedState& state, const QString& userId) {
  return ClampToInt(RunForNumber(
      state,
      QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '%1'").arg(FixSQLText(userId))));
}

// The user's workspace of that name; 0 when there is none, nothing when the lookup failed and so
// tells nothing of whether there is one.
std::optional<int> FindWorkspaceProfile(SharedState& state, const QString& userId, const QString& name,
                                        QString* path) {
  // The joins are outer, yet the USER_ID test keeps only workspaces authored by this user; one
  // with no FOLDER row gives an empty path and so counts as unfinished.
  const bool ran =
      RunSQL(state, QStringLiteral("SELECT P.DOCNUMBER, F.PATH, P.ITEM_TYPE FROM [OWNER].PROFILE P "
                                   "LEFT OUTER JOIN [OWNER].PEOPLE PE ON PE.SYSTEM_ID = P.AUTHOR "
                                   "LEFT OUTER JOIN [OWNER].FOLDER F ON F.DOCNUMBER = P.DOCNUMBER "
                                   "WHERE P.DOCNAME = '%1' AND P.ITEM_TYPE = 'W' AND PE.USER_ID = '%2'")
                        .arg(FixSQLText(name), FixSQLText(userId)));
  if (!ran || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  // Only the first row is read, so of several same-named workspaces of one author, the others are
  // not seen.
  const int number = ClampToInt(SqlNumber(state, 1));
  *path = Trim(SqlValue(state, 2));
  ReleaseSqlResults(state);
  return number;
}

// Sets each column the form has by its name, columns being numbered from 1; a null column is
// skipped.
void FillProfile(SharedState& state, dm::DmProfile& profile, const QString& userId, const QString& name) {
  const dm::DmColumnsPtr columns = profile.Columns();
  if (!columns) throw std::runtime_error("the workspace form has no columns");
  for (int i = 1; i <= columns->Count(); ++i) {
    const dm::DmColumnPtr column = columns->Item(i);
    if (!column) continue;
    const QString field = column->Name();
    if (field == QLatin1String("APP_ID"))
      column->SetValue(QStringLiteral("FOLDER"));
    else if (field == QLatin1String("DOCNAME"))
      column->SetValue(name);
    else if (field == QLatin1String("AUTHOR_ID"))
      column->SetValue(userId);
    else if (field == QLatin1String("ITEM_TYPE"))
      column->SetValue(QStringLiteral("W"));
    else if (field == QLatin1String("SECURITY"))
      column->SetValue(1);
  }
  // An empty AUTHOR_ID, as from an empty userId, falls back to the logged-on user's id.
  const dm::DmColumnPtr author = columns->Item(QStringLiteral("AUTHOR_ID"));
  if (author && author->ValueAsText().isEmpty() && state.Session.LibraryObject)
    author->SetValue(ConnectedUserId(state));
}

// A new workspace profile through the DM API; its number, 0 when it could not be saved.
int SaveNewProfile(SharedState& state, const QString& userId, const QString& name) {
  const QString library = ConnectedLibraryName(state);
  // The new profile is also held in the session's ProfileObject while it is edited.
  state.Session.ProfileObject = state.Session.LibraryObject->NewProfile(kWorkspaceForm);
  const dm::DmProfilePtr profile = state.Session.ProfileObject;
  if (!profile) {
    LogWithDash(state, QStringLiteral("Error: Unable to set Workspace Profile object in Library ") + library);
    return 0;
  }
  ShowStatus(state, QStringLiteral("Opening workspace object for edit"));
  WriteLog(state, DashLine());
  // OpenForEdit must return exactly 1; any other value closes the profile and gives 0.
  if (profile->OpenForEdit(state.Run.SaveFlags + 16) != 1) {
    LogWithDash(state, QStringLiteral("Error: Unable to lock the profile object for editing"));
    profile->Close();
    return 0;
  }
  ShowStatus(state, QStringLiteral("Assigning workspace profile values"));
  WriteLog(state, DashLine());
  FillProfile(state, *profile, userId, name);
  ShowStatus(state, QStringLiteral("Saving Profile Object"));
  WriteLog(state, DashLine());
  if (!profile->Save(state.Run.SaveFlags)) {
    const dm::DmErrorInfo error = profile->ErrorInfo();
    // Error number 0 means no details came back, so a generic line is logged; NoteObjectFault gets
    // the error either way.
    if (error.Number != 0)
      WriteLog(state,
               QStringLiteral("Error: (#%1 - %2) -  Unable to save the profile object for this workspace in "
                              "library %3")
                   .arg(QString::number(error.Number), error.Text, library));
    else
      WriteLog(state,
               QStringLiteral("Error: Unable to save the profile object for workspace in target library ") +
                   library);
    WriteLog(state, DashLine());
    NoteObjectFault(state, library, error);
    profile->Close();
    return 0;
  }
  // The number is read before Close; the log names the library the saved profile reports, else the
  // connected one.
  const int number = profile->Number();
  const dm::DmLibraryPtr saved = profile->Library();
  LogWithDash(state, QStringLiteral("Profile for workspace #%1 successfully processed to target library %2")
                         .arg(QString::number(number), saved ? saved->Name() : library));
  profile->Close();
  state.Session.ProfileObject.reset();
  return number;
}

// The new workspace shared, typed by its owner, and, for another user than the one logged on, with
// the owner as its only trustee; false when a statement of it failed.
bool SetFinalValues(SharedState& state, int number, int person, const QString& userId, const QString& name,
                    const QString& stamp) {
  // A failure of any statement below is seen by comparing state.Run.FailedStatements with this
  // count at the end.
  const int failedBefore = state.Run.FailedStatements;
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state, QStringLiteral("Setting final values for Workspace #%1 in library %2")
                        .arg(QString::number(number), library));
  WriteLog(state, DashLine());
  // SECURITY rows point at the profile's SYSTEM_ID, not its DOCNUMBER, so it is looked up first; 0
  // skips the trustee steps and makes the result false.
  const int profileKey = ClampToInt(RunForNumber(
      state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(number)));
  // The owner's PEOPLE SYSTEM_ID becomes TYPIST, and SEC_REASON_LINK takes the lowest SYSTEM_ID
  // among reasons whose description matches the pattern.
  RunAndRelease(
      state,
      QStringLiteral(
          "UPDATE [OWNER].PROFILE "
          "SET IS_SHARED = 1, TYPIST = %1, SEC_REASON_LINK = (SELECT MIN(SYSTEM_ID) FROM [OWNER].SEC_REASON WHERE DESCRIPTION LIKE 'AMBRELLIS') "
          "WHERE DOCNUMBER = %2")
          .arg(QString::number(person), QString::number(number)));
  // With the logged-on user as owner, no trustee rows are written here.
  if (ConnectedUserId(state) != userId && profileKey != 0) {
    // Each statement keeps what the other writes, so that two computers finishing the same workspace
    // leave the owner its only trustee, once.
    RunAndRelease(state, QStringLiteral("DELETE FROM [OWNER].SECURITY "
                                        "WHERE THING = %1 "
                                        "AND NOT (PERSONORGROUP = %2 AND ACCESSRIGHTS = 255)")
                             .arg(QString::number(profileKey), QString::number(person)));
    // Oracle needs a table in a SELECT and DUAL gives one row; SQL Server takes a SELECT without
    // FROM.
    const QString from = IsOracle(state) ? QStringLiteral(" FROM DUAL") : QString();
    RunAndRelease(
        state,
        QStringLiteral(
            "INSERT INTO [OWNER].SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) "
            "SELECT %1, 255, %2%3 "
            "WHERE NOT EXISTS (SELECT 1 FROM [OWNER].SECURITY WHERE THING = %2 AND PERSONORGROUP = %1)")
            .arg(QString::number(person), QString::number(profileKey), from));
  }
  StampPath(state, number, stamp);
  // Example: 3 failed statements on entry and 3 now, with a profile key found, gives true; a
  // profile key of 0 gives false whatever the count.
  if (state.Run.FailedStatements != failedBefore || profileKey == 0) return false;
  ShowStatus(state, QStringLiteral("Workspace %1 created as #%2 in library %3")
                        .arg(InQuotes(name), QString::number(number), library));
  WriteLog(state, DashLine());
  return true;
}

// A workspace left half made would be found by its name next time and never finished (shared with
// everyone, or owned by the wrong user): it goes, and the next try makes it whole.
void RemoveUnfinished(SharedState& state, int number, const QString& name) {
  LogWithDash(state,
              QStringLiteral("Error: Workspace %1 (#%2) could not be finished in library %3 - it is removed")
                  .arg(InQuotes(name), QString::number(number), ConnectedLibraryName(state)));
  // Deletion is tried only through a profile that opens; either way the caller returns 0 after
  // this.
  const dm::DmProfilePtr profile = state.Session.LibraryObject->OpenProfile(number);
  if (!profile || !profile->Delete(state.Run.SaveFlags))
    LogWithDash(state, QStringLiteral("Error: Unable to remove the unfinished workspace #%1").arg(number));
  if (profile) profile->Close();
}

// Returns the number and also stores it in `result`, so that CreateWorkspaceProfile, on a
// std::exception, returns whatever number was settled before it.
int FindOrCreate(SharedState& state, const QString& userId, const QString& workspaceName, int ruleNumber,
                 int& result) {
  const QString library = ConnectedLibraryName(state);
  // The name goes through StoredSqlText for the lookup and the new profile; the logs show
  // workspaceName as given.
  const QString name = StoredSqlText(workspaceName);
  // Computed before any query, so a bad rule number stops the call before anything is read or
  // written.
  const QString stamp = PathStamp(state, ruleNumber);
  ShowStatus(state, QStringLiteral("Looking for workspace %1 for user %2 in library %3")
                        .arg(InQuotes(workspaceName), userId, library));
  WriteLog(state, DashLine());
  QString path;
  const std::optional<int> found = FindWorkspaceProfile(state, userId, name, &path);
  // With the lookup failed, making a workspace could duplicate one that exists, so none is made.
  if (!found) {
    LogWithDash(state, QStringLiteral("Error: Unable to look for workspace %1 for user %2 in library %3")
                           .arg(InQuotes(workspaceName), userId, library));
    return result = 0;
  }
  result = *found;
  if (result != 0) {
    ShowStatus(state, QStringLiteral("Workspace %1 found with #%2 in library %3")
                          .arg(InQuotes(workspaceName), QString::number(result), library));
    WriteLog(state, DashLine());
    // A found workspace with a PATH is returned without any write.
    if (!path.isEmpty()) return result;
  }
  // The owner must be known before anything is made: trustee 0 would open the workspace to everyone.
  const int person = PersonNumber(state, userId);
  if (person == 0) {
    LogWithDash(
        state,
        QStringLiteral("Error: Unable to identify system_id for user %1 in library %2").arg(userId, library));
    return result = 0;
  }
  // The stamp is the last of a new workspace's final values: one found without it may have been left
  // short of its owner, its sharing or its trustees (its removal failed, or the run stopped), and gets
  // them all now. It is not removed: another computer may be linking into it.
  if (result != 0) {
    // On failure the found workspace is left in place and 0 returned; a later call finds it by
    // name and, unless its PATH is set, tries again.
    if (SetFinalValues(state, result, person, userId, workspaceName, stamp)) return result;
    LogWithDash(state, QStringLiteral("Error: Workspace %1 (#%2) could not be finished in library %3")
                           .arg(InQuotes(workspaceName), QString::number(result), library));
    return result = 0;
  }
  ShowStatus(state, QStringLiteral("Creating workspace %1 for user %2 in library %3")
                        .arg(InQuotes(workspaceName), userId, library));
  WriteLog(state, DashLine());
  // A new profile is saved through the library object and then finished with SQL.
  const int number = SaveNewProfile(state, userId, name);
  if (number == 0) {
    LogWithDash(state, QStringLiteral("Error: Unable to obtain a docnumber for this workspace in library ") +
                           library);
    return 0;
  }
  // A new workspace that cannot be finished is deleted; the return is 0 whether the deletion
  // worked or not.
  if (!SetFinalValues(state, number, person, userId, workspaceName, stamp)) {
    RemoveUnfinished(state, number, workspaceName);
    return 0;
  }
  result = number;
  return number;
}

// --- Linking a folder into a workspace profile.

struct ChainLink {
  // SYSTEM_ID of the FOLDER_ITEM row.
  int SystemId = 0;
  // The NEXT column: the SYSTEM_ID of the item that follows, 0 for the last once the chain is
  // rewritten.
  int Next = 0;
  // ISFIRST, trimmed and upper-cased; "Y" marks the first item.
  QString IsFirst;
};

QString NextColumn(const SharedState& state) {
  // A column name set for the library wins; otherwise NEXT is quoted as each engine quotes a name.
  if (!state.Library.NextColumnName.isEmpty()) return state.Library.NextColumnName;
  return IsOracle(state) ? QStringLiteral("\"NEXT\"") : QStringLiteral("[NEXT]");
}

// Whether the folder is in the workspace; nothing when the count failed.
std::optional<bool> AlreadyLinked(SharedState& state, int parent, int docnumber,
                                  const QString& folderLibrary) {
  // The folder's library is matched by name through REMOTE_LIBRARIES, so the same docnumber from
  // another library does not count.
  const std::optional<int> count = RunForCount(
      state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].FOLDER_ITEM FI "
                            "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
                            "WHERE FI.DOCNUMBER = %1 AND FI.PARENT = %2 AND RL.LIBRARY_NAME = '%3'")
                 .arg(QString::number(docnumber), QString::number(parent), FixSQLText(folderLibrary)));
  if (!count) {
    LogWithDash(state,
                QStringLiteral("Error: Unable to tell whether folder #%1 is in workspace #%2 in library %3")
                    .arg(QString::number(docnumber), QString::number(parent), ConnectedLibraryName(state)));
    return std::nullopt;
  }
  if (*count == 0) return false;
  LogWithDash(state,
              QStringLiteral("Folder #%1 already exists in workspace #%2 in library %3")
                  .arg(QString::number(docnumber), QString::number(parent), ConnectedLibraryName(state)));
  return true;
}

// The checks of an opened workspace or folder object; false after the failure's line.
bool Usable(SharedState& state, const dm::DmFolderPtr& folder, const QString& what, int number,
            const QString& library) {
  // A null object or one numbered 0 counts as not opened.
  if (!folder) {
    LogWithDash(state, QStringLiteral("Error: Unable to open %1 object #%2 for AddFolderItem in library %3")
                           .arg(what, QString::number(number), library));
    return false;
  }
  if (folder->Number() == 0) {
    LogWithDash(state, QStringLiteral("Error: Unable to assign %1 object #%2 to add a folder in library %3")
                           .arg(what, QString::number(number), library));
    return false;
  }
  return true;
}

int SubFolderCount(const dm::DmFolderPtr& folder) {
  const dm::DmFolderListPtr list = folder->SubFolders();
  // 0 when the workspace gives no subfolder list.
  return list ? list->Count() : 0;
}

bool AddAndSave(SharedState& state, const dm::DmFolderPtr& workspace, const dm::DmFolderPtr& folder,
                int parent, int docnumber) {
  // The library name for the log lines; the connected library when the object reports none.
  const QString workspaceLibrary =
      workspace->Library() ? workspace->Library()->Name() : ConnectedLibraryName(state);
  ShowStatus(state,
             QStringLiteral("Adding Folder #%1 %2 in library %3 to workspace #%4 %5 in library %6")
                 .arg(QString::number(folder->Number()), InQuotes(folder->Name()),
                      folder->Library() ? folder->Library()->Name() : QString(),
                      QString::number(workspace->Number()), InQuotes(workspace->Name()), workspaceLibrary));
  // Add, then save; both failures return false, but only a save failure reaches NoteObjectFault.
  const bool added = workspace->AddSubFolder(folder);
  WriteLog(state, DashLine());
  if (!added) {
    const dm::DmErrorInfo error = workspace->ErrorInfo();
    if (error.Number != 0)
      WriteLog(state, QStringLiteral("Error: #%1  (%2) Unable to add item #%3 to workspace #%4 %5")
                          .arg(QString::number(error.Number), error.Text, QString::number(docnumber),
                               QString::number(parent), InQuotes(workspace->Name())));
    else
      WriteLog(state,
               QStringLiteral("Error: Unable to add item #%1 to workspace #%2 %3")
                   .arg(QString::number(docnumber), QString::number(parent), InQuotes(workspace->Name())));
    WriteLog(state, DashLine());
    return false;
  }
  ShowStatus(state,
             QStringLiteral("Saving folder object #%1 for folder %2 in library %3")
                 .arg(QString::number(workspace->Number()), InQuotes(workspace->Name()), workspaceLibrary));
  const bool saved = workspace->Save(state.Run.SaveFlags);
  WriteLog(state, DashLine());
  if (!saved) {
    const dm::DmErrorInfo error = workspace->ErrorInfo();
    if (error.Number != 0)
      WriteLog(state,
               QStringLiteral("Error: #%1 %2 - Unable to save the folder object for this folder - cannot "
                              "continue")
                   .arg(QString::number(error.Number), error.Text));
    else
      WriteLog(state,
               QStringLiteral("Error: Unable to save the folder object for this folder - cannot continue"));
    WriteLog(state, DashLine());
    NoteObjectFault(state, workspaceLibrary, error);
    return false;
  }
  LogWithDash(state, QStringLiteral("Folder object saved to #%1 in library %2")
                         .arg(QString::number(workspace->Number()), workspaceLibrary));
  return true;
}

std::vector<ChainLink> ReadChain(SharedState& state, int parent) {
  // Only items whose parent library is the connected library, ordered by DISPLAYNAME; that order
  // becomes the chain's.
  RunSQL(state,
         QStringLiteral("SELECT FI.SYSTEM_ID, FI.%1, FI.ISFIRST FROM [OWNER].FOLDER_ITEM FI "
                        "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
                        "WHERE PL.LIBRARY_NAME = '%2' AND FI.PARENT = %3 ORDER BY FI.DISPLAYNAME")
             .arg(NextColumn(state), FixSQLText(ConnectedLibraryName(state)), QString::number(parent)));
  std::vector<ChainLink> links;
  // A failed or missing result gives an empty chain, so nothing is rewritten.
  const int count = state.Session.SQLObject && !SqlFailed(state) ? state.Session.SQLObject->RowCount() : 0;
  for (int row = 0; row < count; ++row) {
    const ChainLink link{ClampToInt(SqlNumber(state, 1)), ClampToInt(SqlNumber(state, 2)),
                         Trim(SqlValue(state, 3)).toUpper()};
    // A row with SYSTEM_ID 0 is left out of the chain.
    if (link.SystemId != 0) links.push_back(link);
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return links;
}

// Each item points to the next in name order and only the first is marked first. A link is written
// when its next item or its mark is wrong, so an item that no longer comes first loses its mark.
void ChainInNameOrder(SharedState& state, int parent) {
  const QString library = ConnectedLibraryName(state);
  LogWithDash(state, QStringLiteral("Determining whether to sort workspace #%1 in library %2")
                         .arg(QString::number(parent), library));
  const std::vector<ChainLink> links = ReadChain(state, parent);
  const int count = static_cast<int>(links.size());
  LogWithDash(state,
              QStringLiteral("Workspace #%1 in library %2 has %3 item(s) and %4")
                  .arg(QString::number(parent), library, QString::number(count),
                       count <= 1 ? QStringLiteral("doesnt need sorting") : QStringLiteral("needs sorting")));
  for (int j = 0; j < count; ++j) {
    // Example: links read as 11, 12, 13 end as 11 → 12 "Y", 12 → 13 "N", 13 → 0 "N"; a link
    // already so is not written.
    const int next = j + 1 < count ? links[static_cast<size_t>(j + 1)].SystemId : 0;
    const QString first = j == 0 ? QStringLiteral("Y") : QStringLiteral("N");
    const ChainLink& link = links[static_cast<size_t>(j)];
    if (link.Next == next && link.IsFirst == first) continue;
    RunAndRelease(
        state, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2, ISFIRST = '%3' WHERE SYSTEM_ID = %4")
                   .arg(NextColumn(state), QString::number(next), first, QString::number(link.SystemId)));
  }
}

// Adds and sorts; the caller holds the workspace's chain.
ProfileLink LinkHeld(SharedState& state, const QString& folderLibrary, int parent, int docnumber,
                     const QString& library) {
  // Checked again here, under the chain lock, since the folder may have been added after Link's
  // first check.
  const std::optional<bool> present = AlreadyLinked(state, parent, docnumber, folderLibrary);
  if (!present) return ProfileLink::Failed;
  if (*present) return ProfileLink::AlreadyThere;
  LogWithDash(
      state,
      QStringLiteral("Opening workspace object #%1 in library %2").arg(QString::number(parent), library));
  // The opened workspace is kept in the session's FolderObject and dropped after a successful add
  // and save.
  state.Session.FolderObject = state.Session.LibraryObject->OpenFolder(parent);
  const dm::DmFolderPtr workspace = state.Session.FolderObject;
  if (!Usable(state, workspace, QStringLiteral("workspace"), parent, library)) return ProfileLink::Failed;
  LogWithDash(state, QStringLiteral("Workspace object #%1 opened in library %2")
                         .arg(QString::number(workspace->Number()),
                              workspace->Library() ? workspace->Library()->Name() : library));
  const int before = SubFolderCount(workspace);
  // The folder is opened through the session library named by folderLibrary, which may differ from
  // the workspace's.
  const dm::DmLibraryPtr itemLibrary = FindSessionLibrary(state, folderLibrary);
  if (!itemLibrary) {
    LogWithDash(state, QStringLiteral(
                           "Error: Library %1 is not available - unable to add folder #%2 to workspace #%3")
                           .arg(folderLibrary, QString::number(docnumber), QString::number(parent)));
    return ProfileLink::Failed;
  }
  ShowStatus(state, QStringLiteral("Setting folder object #%1 in library %2")
                        .arg(QString::number(docnumber), itemLibrary->Name()));
  WriteLog(state, DashLine());
  const dm::DmFolderPtr folder = itemLibrary->OpenFolder(docnumber);
  if (!Usable(state, folder, QStringLiteral("folder"), docnumber, itemLibrary->Name()))
    return ProfileLink::Failed;
  if (!AddAndSave(state, workspace, folder, parent, docnumber)) return ProfileLink::Failed;
  const int after = SubFolderCount(workspace);
  state.Session.FolderObject.reset();
  // A subfolder count that did not grow is logged, yet the chain is still sorted and the folder
  // reported as added.
  if (after <= before)
    LogWithDash(state,
                QStringLiteral("Error: This workspace had %1 folder(s) and now only has %2 folder(s).\r\nThe "
                               "sorting may produce unpredictable results")
                    .arg(QString::number(before), QString::number(after)));
  ChainInNameOrder(state, parent);
  return ProfileLink::Added;
}

// The platform's add (which appends to the chain's end as it finds it) and the sort (which rewrites
// links on what it read) run while this workstation holds the workspace's chain, so that no other
// one adds, sorts or unlinks in between; the presence check is made again there. A folder found in
// the workspace already is left as it is, and nothing is written, without holding the chain.
ProfileLink Link(SharedState& state, const QString& item, const QString& folderLibrary, int parent,
                 int docnumber, const QString& userId, const QString& workspaceName) {
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state, QStringLiteral(
                        "Processing %1 to workspace %2 for user %3 in library %4 using WORKSPACE_PROF method")
                        .arg(InQuotes(item), InQuotes(workspaceName), userId, library));
  WriteLog(state, DashLine());
  // Checked first without the lock, so a folder already there costs no lock.
  const std::optional<bool> present = AlreadyLinked(state, parent, docnumber, folderLibrary);
  if (!present) return ProfileLink::Failed;
  if (*present) return ProfileLink::AlreadyThere;
  FolderChainLock chain(state, parent, library);
  // MayWorkUnderLock decides from Take's outcome; when it refuses, the callback logs that the
  // folder waits, and Held is returned with nothing written.
  if (!MayWorkUnderLock(chain.Take(), [&] {
        LogWithDash(state, chain.StillHeldWarning(
                               QStringLiteral("folder #%1 waits for a later pass").arg(docnumber)));
      }))
    return ProfileLink::Held;
  const ProfileLink linked = LinkHeld(state, folderLibrary, parent, docnumber, library);
  // Released once LinkHeld returns, whatever it returned.
  chain.Release();
  return linked;
}

}  // namespace

int CreateWorkspaceProfile(SharedState& state, const QString& User_ID, const QString& WorkspaceName,
                           int RuleNumber) {
  // 0 when no workspace form is known or no library is connected.
  if (!state.Library.WorkspaceProfileForm || !state.Session.LibraryObject) return 0;
  int result = 0;
  try {
    return FindOrCreate(state, User_ID, WorkspaceName, RuleNumber, result);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("CreateWorkspaceProfile"), QString::fromUtf8(e.what()));
  }
  return result;
}

ProfileLink AddToWorkspaceProfile(SharedState& state, const QString& WorkspaceItem,
                                  const QString& Folder_Library, int Parent, int Docnumber,
                                  const QString& User_ID, const QString& WorkspaceName) {
  // Failed without a library object; a std::exception is logged and also gives Failed.
  if (!state.Session.LibraryObject) return ProfileLink::Failed;
  try {
    return Link(state, WorkspaceItem, Folder_Library, Parent, Docnumber, User_ID, WorkspaceName);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("AddToWorkspaceProfile"), QString::fromUtf8(e.what()));
  }
  return ProfileLink::Failed;
}

}  // namespace amb
