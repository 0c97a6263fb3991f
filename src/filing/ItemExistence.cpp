/*
 * VDoc passes the session guard, returns true at once unless "Display Errors" is on, and remembers
 * the connected library. It then connects the folder library and counts the profile with
 * CountProfile, looking a second time after a one-second pause unless the library is faulted. When
 * both looks miss, WarnMissing logs the gap and may compare the database's own library name with
 * the folder library. The entry library is reconnected at the end on every path past the guard.
 */
#include "filing/ItemExistence.h"

#include "common/EventLoopWait.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

// The folder flag picks "=" or "<>" against the FOLDER application, so a folder number asked for
// as a document counts 0, and the reverse.
double CountProfile(SharedState& state, int docnumber, bool folder) {
  LogWithDash(state, QStringLiteral("(VDOC_01) Verifying existence of %1 #%2 in the database for library %3")
                         .arg(folder ? QStringLiteral("folder") : QStringLiteral("document"),
                              QString::number(docnumber), ConnectedLibraryName(state)));
  return RunForNumber(
      state,
      QStringLiteral("SELECT COUNT(*) FROM [OWNER].PROFILE "
                     "WHERE DOCNUMBER = %1 "
                     "AND APPLICATION %2 (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER')")
          .arg(QString::number(docnumber), folder ? QStringLiteral("=") : QStringLiteral("<>")));
}

void WarnMissing(SharedState& state, const QString& folderLibrary, int docnumber) {
  WriteLog(state, DashLine());
  LogWithDash(state, QStringLiteral("Warning: The profile for item #%1 does not exist in library %2!")
                         .arg(QString::number(docnumber), ConnectedLibraryName(state)));
  if (state.Settings)
    state.Settings->DeleteSetting(kProductName, QStringLiteral("General"),
                                  QStringLiteral("CacheMethodWarning"));
  // The library name is checked only when LibsObject exists and counts at least two libraries;
  // otherwise the warning above is all that is written.
  if (!state.Session.LibsObject || state.Session.LibsObject->Count() < 2) return;
  LogWithDash(state, QStringLiteral("Verifying the library connection"));
  // The REMOTE_LIBRARIES row with SYSTEM_ID 0 is read as the database's own library; when
  // SameLibrary matches it to the folder library, nothing more is written.
  const QString databaseLibrary = Trim(RunForValue(
      state, QStringLiteral("SELECT LIBRARY_NAME FROM [OWNER].REMOTE_LIBRARIES WHERE SYSTEM_ID = 0")));
  if (SameLibrary(databaseLibrary, folderLibrary)) return;
  WriteLog(state, DashLine());
  WriteLog(state, QStringLiteral("Warning: the connected library %1 is not the folder library %2!")
                      .arg(databaseLibrary, folderLibrary));
  WriteLog(state, EqualsLine());
}

}  // namespace

bool VDoc(SharedState& state, const QString& Folder_Library, int Docnumber, const QString& DocType,
          const PauseStep& pause) {
  if (!LibraryCommandMayStart(state, QStringLiteral("VDoc"))) return false;
  if (!DisplayErrors(state)) return true;
  const QString entryLibrary = ConnectedLibraryName(state);
  bool result = false;
  if (!ConnectLibrary(state, Folder_Library)) {
    LogWithDash(state, QStringLiteral("Error: Unable to connect to library %1").arg(Folder_Library));
  } else {
    const bool folder = DocType == QLatin1String("F");
    result = CountProfile(state, Docnumber, folder) != 0;
    // A library no statement gets past answers no better a second later.
    if (!result && !ConnectedLibraryFaulted(state)) {
      // A caller-given pause replaces the wait; without one, WaitUnlessStopped waits the same 1000
      // ms.
      if (pause)
        pause(1000);
      else
        WaitUnlessStopped(state, 1000);
      result = CountProfile(state, Docnumber, folder) != 0;
    }
    // Warnings come only after both looks missed, or after the first when the library was faulted.
    if (!result) WarnMissing(state, Folder_Library, Docnumber);
  }
  ConnectLibrary(state, entryLibrary);
  return result;
}

}  // namespace amb
