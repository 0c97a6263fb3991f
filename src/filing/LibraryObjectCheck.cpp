/*
 * Compares the connected library with CDoc_Library, ignoring case, and logs a NOTE naming both
 * when they differ. It stays silent when errors are not displayed or CheckFusion refuses. It logs
 * an error when no library object is set.
 */
#include "filing/LibraryObjectCheck.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"

namespace amb {

void CDoc(SharedState& state, const QString& CDoc_Library) {
  if (!DisplayErrors(state)) return;
  if (!CheckFusion(state, QStringLiteral("CDoc"))) return;
  if (!state.Session.LibraryObject) {
    WriteLog(state, QStringLiteral("Error: Lib object not set - cannot continue"));
    WriteLog(state, EqualsLine());
    return;
  }
  const QString connected = ConnectedLibraryName(state).toUpper();
  if (connected == CDoc_Library.toUpper()) return;
  WriteLog(state, QStringLiteral("NOTE: Object library is: %1 and current library is: %2")
                      .arg(CDoc_Library.toUpper(), connected));
  WriteLog(state, EqualsLine());
}

}  // namespace amb
