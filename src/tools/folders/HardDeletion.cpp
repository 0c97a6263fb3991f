#include "tools/folders/HardDeletion.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "tools/folders/ChainUnlink.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

// The library's own REMOTE_LIBRARIES row: without it the links of the item cannot be told apart,
// and deleting the profile would leave them pointing at nothing.
bool HasOwnRemoteRow(SharedState& state, const QString& library) {
  const QueryRows rows = ReadRows(state, RemoteLibraryIdQuery(library), 1);
  return !rows.Failed && !rows.Rows.empty() && !rows.Rows.front().front().isEmpty();
}

// The rows that hang on the profile, in an order in which each still finds what it needs. False when
// one of them stays: the profile must then stay too, so that a later run still finds the item and
// no row is left naming an item that is gone.
bool DeleteDependentRows(SharedState& state, const QString& n, const QString& library) {
  const QString own = RemoteLibraryIdSql(library);
  // The links of the item that its holders' removal did not find (one filed since, or one in a folder
  // no parent read names) leave their chains while each holder's chain is held, so that no filing
  // appends after a link as it goes; a link whose place could not be handed on, or whose chain
  // another workstation held, stays, or the chain would lose its rest. A link of the item in its own chain
  // goes with its contents below: that chain is the one the caller may hold.
  const QString heldElsewhere =
      QStringLiteral("DOCNUMBER = %1 AND LIBRARY = %2 AND NOT (PARENT = %1 AND PARENT_LIBRARY = %2)")
          .arg(n, own);
  if (!RemoveFromChains(state, heldElsewhere).Done()) return false;
  // Each with its table: a library without one of them has no rows of it to delete.
  const std::pair<const char*, QString> statements[] = {
      {"FOLDER_ITEM",
       QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM "
                      "WHERE (DOCNUMBER = %1 AND LIBRARY = %2) OR (PARENT = %1 AND PARENT_LIBRARY = %2)")
           .arg(n, own)},
      {"NEEDS_INDEXING", QStringLiteral("DELETE FROM [OWNER].NEEDS_INDEXING WHERE DOCNUMBER = %1").arg(n)},
      {"ROOT_OBJECT", QStringLiteral("DELETE FROM [OWNER].ROOT_OBJECT WHERE DOCNUMBER = %1").arg(n)},
      {"ACTIVITYLOG",
       QStringLiteral(
           "DELETE FROM [OWNER].ACTIVITYLOG WHERE DOCNUMBER = %1 OR (REF_DOCUMENT = %1 AND REF_LIBRARY = 0)")
           .arg(n)},
      {"RELATED",
       QStringLiteral("DELETE FROM [OWNER].RELATED WHERE ITEM1 = %1 OR (ITEM2 = %1 AND REMOTE_LIBRARY = 0)")
           .arg(n)},
      {"COMPONENTS", QStringLiteral("DELETE FROM [OWNER].COMPONENTS WHERE DOCNUMBER = %1").arg(n)},
      {"VERSIONS", QStringLiteral("DELETE FROM [OWNER].VERSIONS WHERE DOCNUMBER = %1").arg(n)},
  };
  bool deleted = true;
  for (const auto& [table, statement] : statements)
    Skippable([&] {
      bool failed = false;
      if (CheckForTable(state, QLatin1String(table))) RunChange(state, statement, &failed);
      if (failed) deleted = false;
    });
  return deleted;
}

// The profile's security goes before the profile, in the reverse of the order a folder's creation
// gives it: first its default rights, so that no stop leaves security on without a trustee row,
// then its trustee rows, so that no stop leaves a trustee row of a profile that is gone. False when
// one of them stays: the profile stays then too.
bool DropSecurity(SharedState& state, const QString& n, const QString& profileId) {
  bool failed = false;
  RunChange(state,
            QStringLiteral(
                "UPDATE [OWNER].PROFILE SET DEFAULT_RIGHTS = 0 WHERE DOCNUMBER = %1 AND DEFAULT_RIGHTS <> 0")
                .arg(n),
            &failed);
  if (!failed && Val(profileId) != 0)
    RunChange(state, QStringLiteral("DELETE FROM [OWNER].SECURITY WHERE THING = %1").arg(profileId), &failed);
  return !failed;
}

// Deletes the profile, its security first; what hangs on it besides goes once it is gone: trustee
// rows another workstation gave it meanwhile and project links. The FOLDER row goes last, and only
// when those went: after a stop or failure past the profile it still tells a rerun what to finish.
// `profileGone` tells whether the profile is gone; the result whether everything went.
bool DeleteProfile(SharedState& state, const QString& n, bool* deletedHere, bool* profileGone) {
  // Without the profile's SYSTEM_ID its trustee rows could not be found.
  const QueryRows id =
      ReadRows(state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(n), 1);
  if (id.Failed) return false;
  const QString profileId = id.Rows.empty() ? QString() : FormatWhole(Val(id.Rows.front().front()));
  if (!DropSecurity(state, n, profileId)) return false;
  const int deleted =
      RunChange(state, QStringLiteral("DELETE FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(n));
  if (deletedHere) *deletedHere = deleted > 0;
  bool failed = false;
  const double left = RunCount(
      state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(n), &failed);
  // A profile this call deleted is gone, whether or not the count that would tell so again succeeds.
  *profileGone = deleted > 0 || (!failed && left == 0);
  if (!*profileGone || !DeleteProfileRemains(state, n, profileId)) return false;
  RunChange(state, QStringLiteral("DELETE FROM [OWNER].FOLDER WHERE DOCNUMBER = %1").arg(n), &failed);
  return !failed;
}

}  // namespace

bool DeleteProfileRemains(SharedState& state, const QString& n, const QString& profileId) {
  bool failed = false;
  if (Val(profileId) != 0)
    RunChange(state,
              QStringLiteral("DELETE FROM [OWNER].SECURITY "
                             "WHERE THING = %1 "
                             "AND NOT EXISTS (SELECT 1 FROM [OWNER].PROFILE WHERE SYSTEM_ID = %1)")
                  .arg(FormatWhole(Val(profileId))),
              &failed);
  if (CheckForTable(state, QStringLiteral("PROJECT")))
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].PROJECT SET PROFILE_ID = NULL WHERE PROFILE_ID = %1").arg(n),
              &failed);
  return !failed;
}

bool RemoveDocUsingSQL(SharedState& state, int Docnumber, const QString& Item_Library, bool* deletedHere) {
  if (deletedHere) *deletedHere = false;
  if (Item_Library.isEmpty() || Docnumber == 0) return false;
  const QString entryLibrary = ConnectedLibraryName(state);
  bool removed = false;
  Skippable([&] {
    if (!ConnectLibrary(state, Item_Library)) return;
    const QString library = ConnectedLibraryName(state);
    const QString n = FormatWhole(Docnumber);
    ShowStatus(state, QStringLiteral("Removing item #%1 in library %2").arg(n, library));
    WriteLog(state, DashLine());
    if (!HasOwnRemoteRow(state, library)) {
      WriteLog(state,
               QStringLiteral("Error: Library %1 has no REMOTE_LIBRARIES row of its own - item #%2 was not "
                              "removed")
                   .arg(library, n));
      return;
    }
    bool profileGone = false;
    removed = DeleteDependentRows(state, n, library) && DeleteProfile(state, n, deletedHere, &profileGone);
    if (!profileGone)
      WriteLog(state, QStringLiteral("Error: The profile of item #%1 could not be removed from library %2")
                          .arg(n, library));
    else if (!removed)
      WriteLog(
          state,
          QStringLiteral("Error: Not all rows of item #%1 could be removed from library %2").arg(n, library));
  });
  WriteLog(state, DashLine());
  Skippable([&] {
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
  return removed;
}

}  // namespace amb
