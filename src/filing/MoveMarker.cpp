/*
 * Marks a document's link in a folder with HAS_PROPS 'X' when its filing rule has the move option.
 * It connects the folder's library and runs the UPDATE there; for a document held in another
 * library it runs the same UPDATE in that library too. It then reconnects the library that was
 * connected on entry.
 */
#include "filing/MoveMarker.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

bool RuleMayMove(const SharedState& state, int rule) {
  // Rule 0, negative numbers and numbers past the end of RulesArray count as having no move
  // option, so no row is marked.
  if (rule <= 0 || rule >= static_cast<int>(state.Rules.RulesArray.size())) return false;
  return Val(state.Rules.RulesArray[static_cast<size_t>(rule)][RuleMoveOk]) != 0;
}

}  // namespace

bool SetHasProps(SharedState& state, int Docnumber, int Parent, const QString& Document_Library,
                 const QString& Folder_Library, int ThisRule, const QString& DocType) {
  // A sub-folder link (DocType F) is never marked; both skip cases still return true.
  if (!RuleMayMove(state, ThisRule) || DocType == QLatin1String("F")) return true;
  const QString entryLibrary = ConnectedLibraryName(state);
  if (!ConnectLibrary(state, Folder_Library)) return false;

  ShowStatus(state,
             QStringLiteral("Setting item #%1 so Ambrellis can move it from folder #%2 in library %3")
                 .arg(QString::number(Docnumber), QString::number(Parent), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  // Each library resolves both names through its own REMOTE_LIBRARIES.
  const QString mark = QStringLiteral(
                           "UPDATE [OWNER].FOLDER_ITEM SET HAS_PROPS = 'X' "
                           "WHERE DOCNUMBER = %1 AND PARENT = %2 AND LIBRARY = %3 AND PARENT_LIBRARY = %4")
                           .arg(QString::number(Docnumber), QString::number(Parent),
                                RemoteLibraryIdSql(Document_Library), RemoteLibraryIdSql(Folder_Library));
  RunAndRelease(state, mark);
  if (!SameLibrary(Document_Library, Folder_Library)) {
    // Connects whichever of the two libraries is not connected now; after the connect above, that
    // is normally the document's library.
    ConnectLibrary(
        state, SameLibrary(ConnectedLibraryName(state), Folder_Library) ? Document_Library : Folder_Library);
    RunAndRelease(state, mark);
  }
  // With no library connected on entry, the last one connected here stays connected.
  if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  return true;
}

}  // namespace amb
