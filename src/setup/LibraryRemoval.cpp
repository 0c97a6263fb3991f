#include "setup/LibraryRemoval.h"

#include <exception>
#include <optional>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueTableNames.h"
#include "common/library/SessionGuard.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/IndexProbe.h"
#include "common/sql/OrderCheckTable.h"
#include "common/sql/OwnTables.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/LibraryAdditions.h"
#include "setup/LibraryCommand.h"
#include "setup/SystemTables.h"
#include "setup/TriggerProbe.h"
#include "setup/TriggerTexts.h"

namespace amb {

namespace {

const QString kProxy = QStringLiteral("TREL_PROXY");

// True when the database accepted the drop.
bool Drop(SharedState& state, const QString& statement) {
  WriteLogBlock(state, QStringLiteral("/* SQL Text: */\r\n") + statement);
  WriteLog(state, DashLine());
  return RunAccepted(state, statement);
}

// Whether the table is one of the name that another made (said, and added to `left`); none when the
// catalogue could not be read.
std::optional<bool> AnothersTable(SharedState& state, const OwnTableShape& shape, const QString& library,
                                  QStringList& left) {
  QStringList found;
  const TableMaker maker = ProbeTableMaker(state, shape, &found);
  if (maker == TableMaker::Unknown) return std::nullopt;
  if (maker != TableMaker::Other) return false;
  LogWithDash(state, OtherTableText(library, shape.Name, found,
                                    QStringLiteral("Remove a Library drops nothing of it")));
  left << shape.Name;
  return true;
}

// True when the table and its data-dictionary rows are gone, or when a table of the name that another
// made is left with its rows and its registration.
bool DropTable(SharedState& state, const OwnTableShape& shape, const QString& library, QStringList& left) {
  const QString& table = shape.Name;
  const std::optional<bool> anothers = AnothersTable(state, shape, library, left);
  if (anothers != false) return anothers.has_value();
  ShowStatusWithDash(state, QStringLiteral("Dropping existing table %1 in %2").arg(table, library));
  // A table the database kept keeps its data-dictionary rows.
  if (!Drop(state, DropTableStatement(table, state.Library.DatabaseEngine, state.Library.OwnerName)) &&
      CheckForTable(state, table))
    return false;
  const bool columns = RunAccepted(state, DeleteColumnRowsStatement(table));
  return RunAccepted(state, DeleteTableRowStatement(table)) && columns;
}

// Gone, or one of the name on another's table, which is none of the program's.
bool TriggerGone(SharedState& state, const QString& trigger) {
  const TableMaker maker = ProbeTriggerMaker(state, trigger);
  return maker == TableMaker::Missing || maker == TableMaker::Other;
}

// Drops the program's trigger; one of the name on another's table is said and added to `left`.
void DropTrigger(SharedState& state, const QString& trigger, const QString& library, QStringList& left) {
  QString table;
  if (ProbeTriggerMaker(state, trigger, &table) == TableMaker::Other) {
    LogWithDash(state, OtherTriggerText(library, trigger, table,
                                        QStringLiteral("Remove a Library drops nothing of it")));
    left << trigger;
    return;
  }
  Drop(state, DropTriggerStatement(trigger, state.Library.DatabaseEngine));
}

// The drops are judged by what is left: on Oracle a drop of an object that is already gone fails,
// and the object is gone all the same.
bool Removed(SharedState& state, bool proxyDropped, const QStringList& left) {
  bool removed = TriggerGone(state, kProfileTrigger);
  removed = TriggerGone(state, kFolderItemTrigger) && removed;
  removed = (left.contains(kQueueTable) || !CheckForTable(state, kQueueTable)) && removed;
  if (proxyDropped) removed = (left.contains(kProxy) || !CheckForTable(state, kProxy)) && removed;
  return removed;
}

// The connected library's facts follow what was dropped; the settings table stays, and so does its
// flag.
void ForgetRemovedTables(SharedState& state, const QString& library, bool proxyDropped) {
  const int row = CacheRowNamed(state, library, Qt::CaseInsensitive);
  if (row == 0) return;
  LibraryCacheEntry& entry = state.Library.LibraryCache[static_cast<size_t>(row)];
  ForgetQueueTable(state, entry);
  if (proxyDropped) {
    state.Library.ProxyTableExists = false;
    entry[cache::ProxyTable] = FlagText(false);
  }
  if (state.Ui) {
    state.Ui->SetMenuEnabled(QStringLiteral("MNAmbrellisAddQueryDocuments"), false);
    state.Ui->SetMenuEnabled(QStringLiteral("MNAmbrellisAddAllDocs"), false);
  }
}

void Remove(SharedState& state) {
  if (!SelectLibrary(state)) return;
  const QString library = ConnectedLibraryName(state);
  if (ShowMessage(state,
                  QStringLiteral("Continue removing Ambrellis table and trigger in library %1?").arg(library),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  const bool proxyDropped = !state.Library.SecuringTableExists;
  QString message = QStringLiteral("The %1 table and trigger in library %2 ").arg(kProductName, library);
  QStringList left;
  if (RemoveTableAndTrigger(state, &left)) {
    ForgetRemovedTables(state, library, proxyDropped && !left.contains(kProxy));
    message += QStringLiteral("were successfully removed");
    if (!left.isEmpty())
      message += QStringLiteral(", and %1, not made by Ambrellis, stayed as it was - see the log")
                     .arg(left.join(QStringLiteral(", ")));
    message +=
        QStringLiteral("\r\n\r\nNOTE: YOU MUST REFRESH YOUR FUSION CACHES FOR THESE CHANGES TO TAKE EFFECT");
    if (state.Settings && !library.isEmpty())
      state.Settings->DeleteSetting(kProductName, QStringLiteral("Setup_Libraries"), library);
  } else {
    message +=
        QStringLiteral("were not removed - Check %1 for any errors.").arg(state.Program.CurrentLogFile);
  }
  ShowStatus(state, message);
  ShowMessage(state, message, BoxIcon::Information);
}

}  // namespace

bool RemoveTableAndTrigger(SharedState& state, QStringList* left) {
  try {
    const QString library = ConnectedLibraryName(state);
    if (library.isEmpty() || !state.Session.SQLObject) return false;
    const int engine = state.Library.DatabaseEngine;
    ShowStatusWithDash(state, QStringLiteral("Dropping any existing triggers in ") + library);
    QStringList others;
    DropTrigger(state, kProfileTrigger, library, others);
    DropTrigger(state, kFolderItemTrigger, library, others);
    // A trigger left in place writes into the queue table: dropping the table under it would make
    // every save it fires on fail. The tables wait for a run that gets the triggers out.
    for (const QString& trigger : {kProfileTrigger, kFolderItemTrigger}) {
      if (others.contains(trigger) || ProbeTrigger(state, trigger) == TriggerState::Missing) continue;
      WriteLog(
          state,
          QStringLiteral("Error: %1 is still in library %2 - no table was dropped").arg(trigger, library));
      return false;
    }
    const bool proxyDropped = !state.Library.SecuringTableExists;
    // Dictionary rows left behind are looked for again by the next removal, which finds the table
    // gone and deletes them.
    bool dictionary = !proxyDropped || DropTable(state, SystemTableShape(TableKind::Proxy), library, others);
    dictionary = DropTable(state, SystemTableShape(TableKind::Queue), library, others) && dictionary;
    // Looked for by its drop: a probe that failed would leave it behind under a success.
    dictionary = DropTable(state, FolderLockTableShape(engine), library, others) && dictionary;
    dictionary = DropTable(state, OrderCheckTableShape(engine), library, others) && dictionary;
    ForgetOrderCheckTable(state);
    ForgetFolderLockTable(state);
    const bool indexDropped = DropLibraryAdditions(state, &others);
    if (left) *left = others;
    SetStatusCaption(state, QStringLiteral("Finished running procedure"));
    MonitorHeartbeat(state);
    return Removed(state, proxyDropped, others) && dictionary && indexDropped;
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("RemoveTableAndTrigger"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    LogError(state, 0, QStringLiteral("RemoveTableAndTrigger"), QString());
  }
  return false;
}

void MNAmbrellisRemove_Click(SharedState& state) {
  if (LibraryObjectMissing(state)) return;
  ShowBusy(state, true);
  MonitorHeartbeat(state);
  LibraryCommand command(state, true);
  command.Run(QStringLiteral("MNAmbrellisRemove_Click"), [&] { Remove(state); });
  command.Close(EqualsLine());
}

}  // namespace amb
