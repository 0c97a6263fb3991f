/*
 * Drops and re-creates the FOLDER_ITEM indexes of a chosen library. The handler refuses a missing
 * library object or an Oracle library, then runs CreateIndexes inside a LibraryCommand.
 * CreateIndexes selects the library and tests for Oracle again. It then checks folder rights and
 * that FOLDER_ITEM exists, and handles each index statement in turn. The outcomes of the
 * statements go only to the log.
 */
#include "setup/FolderItemIndexes.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/library/UserPropertyGrants.h"
#include "common/sql/IndexProbe.h"
#include "common/sql/OwnIndexes.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/LibraryCommand.h"
#include "setup/SystemTables.h"

namespace amb {

namespace {

// Shows its refusal and returns true on Oracle; on any other engine it returns false with no
// message.
bool RefusedOnOracle(SharedState& state) {
  if (!IsOracle(state)) return false;
  ShowMessage(state,
              QStringLiteral("This function is not available for an Oracle database - cannot continue"),
              BoxIcon::Exclamation);
  return true;
}

void CreateIndexes(SharedState& state) {
  if (!SelectLibrary(state)) return;
  ShowBusy(state, true);
  MonitorHeartbeat(state);
  // Tested again here because the handler's test ran before a library was selected.
  if (RefusedOnOracle(state)) return;
  const QString library = ConnectedLibraryName(state);
  if (FolderRightsRefused(state)) return;
  if (!CheckForTable(state, QStringLiteral("FOLDER_ITEM"))) {
    ShowMessage(state,
                QStringLiteral("FOLDER_ITEM table does not appear to exist in library %1 - cannot continue")
                    .arg(library),
                BoxIcon::Exclamation);
    return;
  }
  SetStatusCaption(state, QStringLiteral("Processing FOLDER_ITEM indexes"));
  MonitorHeartbeat(state);
  // An index of the name that another made is neither dropped nor made again: said, and passed by.
  for (const QString& create : FolderItemIndexStatements(state.Library.NextColumnName)) {
    IndexShape other;
    if (IndexMakerOf(state, create, &other) == TableMaker::Other) {
      LogWithDash(state,
                  OtherIndexText(library, other,
                                 QStringLiteral("Create Folder_Item Indexes makes none of its own in "
                                                "its place"),
                                 QStringLiteral("each read of a folder's items reads every folder item")));
      continue;
    }
    // The drop comes first so the create does not meet an index of the same name; its syntax
    // follows the library's engine.
    RunAndRelease(state, DropIndexStatement(QStringLiteral("FOLDER_ITEM"), IndexNameOf(create),
                                            state.Library.DatabaseEngine));
    RunAndRelease(state, create);
  }
  // The finish message is the same whatever the statements returned.
  SetStatusCaption(state, QStringLiteral("Finished"));
  ShowMessage(state, QStringLiteral("Finished processing indexes - check log file for details"),
              BoxIcon::Information);
}

}  // namespace

void MNAmbrellisCreateIndexes_Click(SharedState& state) {
  if (LibraryObjectMissing(state) || RefusedOnOracle(state)) return;
  LibraryCommand command(state, false);
  SetStatusCaption(state, QStringLiteral("Preparing to process FOLDER_ITEM indexes"));
  MonitorHeartbeat(state);
  command.Run(QStringLiteral("MNAmbrellisCreateIndexes_Click"), [&] { CreateIndexes(state); });
  command.Close(DashLine());
}

}  // namespace amb
