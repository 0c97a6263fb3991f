#include "setup/BuildTable.h"

#include <algorithm>
#include <exception>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/DataDictionary.h"
#include "common/library/LibraryCache.h"
#include "common/library/SettingsTable.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/BuildTriggers.h"
#include "setup/QueueTableUpgrade.h"
#include "setup/SystemTables.h"
#include "setup/TriggerTexts.h"

namespace amb {

namespace {

const QString kProxyKeyFailure = QStringLiteral(
    "Error: Unable to determine a System_ID for this process.\r\n"
    "(Note: If you are using Windows XP, this is a known OpenText issue described in SD017875)");

// The table procedure stops the whole set-up.
struct StopSetup {};

bool& PresenceFlag(SharedState& state, TableKind kind) {
  switch (kind) {
    case TableKind::Queue:
      return state.Library.QueueTableExists;
    case TableKind::Proxy:
      return state.Library.ProxyTableExists;
    case TableKind::Autobuilder:
      return state.Library.AutobuilderTableExists;
    case TableKind::Subscription:
      return state.Library.SubscriptionTableExists;
    case TableKind::Cmpg:
      break;
  }
  return state.Library.CmpgTableExists;
}

int CacheField(TableKind kind) {
  switch (kind) {
    case TableKind::Queue:
      return cache::QueueTable;
    case TableKind::Proxy:
      return cache::ProxyTable;
    case TableKind::Autobuilder:
      return cache::AutobuilderTable;
    case TableKind::Subscription:
      return cache::SubscriptionTable;
    case TableKind::Cmpg:
      break;
  }
  return cache::CmpgTable;
}

// Only the entries up to LibraryCacheCount are live: a count of 0 means the cache is to be built
// again, and whatever its vector still holds is not written.
void RefreshPresence(SharedState& state, TableKind kind, const QString& library) {
  bool& flag = PresenceFlag(state, kind);
  flag = CheckForTable(state, TableDefinition(kind).Name);
  if (LibraryCacheEntry* entry = CacheEntryNamed(state, library)) (*entry)[CacheField(kind)] = FlagText(flag);
}

class TableProcedure {
 public:
  TableProcedure(SharedState& state, const SystemTable& table, const QString& library)
      : state_(state), table_(table), library_(library), proxy_(table.Kind == TableKind::Proxy) {}

  // Throws StopSetup when the set-up must end.
  void Run(bool refreshPresence) {
    Drop();
    Create();
    Verify();
    Register();
    if (refreshPresence) RefreshPresence(state_, table_.Kind, library_);
  }

 private:
  void Copy(const QString& statement, bool secondFormCreate = false) {
    if (!proxy_) WriteLog(state_, StatementCopy(statement, secondFormCreate));
  }

  void Drop() {
    ShowStatusWithDash(state_,
                       QStringLiteral("Dropping existing table %1 in library %2").arg(table_.Name, library_));
    const QString drop =
        DropTableStatement(table_.Name, state_.Library.DatabaseEngine, state_.Library.OwnerName);
    Copy(drop);
    RunAndRelease(state_, drop);
  }

  void Create() {
    ShowStatusWithDash(state_,
                       QStringLiteral("Creating new table %1 in library %2").arg(table_.Name, library_));
    const bool oracleForm = UsesOracleForm(table_.Kind, state_.Library.DatabaseEngine);
    const QString create = CreateTableStatement(table_, oracleForm);
    const QStringList grants = GrantStatements(table_.Name);
    if (!oracleForm) {
      Copy(create, true);
      for (const QString& grant : grants) Copy(grant);
    }
    RunAndRelease(state_, create);
    for (const QString& grant : grants) RunAndRelease(state_, grant);
    if (table_.Kind == TableKind::Queue) {
      RunAndRelease(state_, FolderItemNameIndexStatement());
      RunAndRelease(state_, QueueLockOrderIndexStatement());
      RunAndRelease(state_, QueueRetryOrderIndexStatement());
      AddFolderLockTable(state_);
    }
    if (oracleForm) return;
    RunAndRelease(state_, TableIndexStatement(table_));
    if (table_.Kind == TableKind::Queue)
      for (const QString& index : FolderItemIndexStatements(state_.Library.NextColumnName))
        RunAndRelease(state_, index);
  }

  void Verify() {
    if (CheckForTable(state_, table_.Name)) return;
    const QString owner = state_.Library.OwnerName;
    WriteLog(state_,
             table_.Kind == TableKind::Queue
                 ? QStringLiteral("Error: Unable to create %1 table - verify that you are connected to the "
                                  "%2 database as %3")
                       .arg(table_.Name, library_, owner)
                 : QStringLiteral("Error: Unable to create %1 table in library %2 - verify that you are "
                                  "connected to the %2 database as %3")
                       .arg(table_.Name, library_, owner));
    const QString question =
        QStringLiteral(
            "Error: Unable to create %1 table - verify that you are connected to the %2 database as [OWNER] "
            "and check logfile %3 for errors.")
            .arg(table_.Name, library_, state_.Program.CurrentLogFile) +
        QStringLiteral(
            "\r\nWould you like to continue updating the data dictionary anyway (not recommended)?");
    if (ShowMessage(state_, question, BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
      throw StopSetup{};
  }

  int Key() {
    const int key = NextSystemKey(state_);
    if (key != 0) return key;
    if (proxy_) {
      WriteLog(state_, kProxyKeyFailure);
    } else {
      ReportKeyFailure(state_);
      if (table_.Kind != TableKind::Queue) WriteLog(state_, DashLine());
    }
    throw StopSetup{};
  }

  void Register() {
    ShowStatusWithDash(state_,
                       QStringLiteral("Updating DOCSTABLE for %1 in library %2").arg(table_.Name, library_));
    const QString description = TableDescription(table_.Kind, state_.Program.AppTitle, state_.Now().date());
    int key = 0;
    if (proxy_) {
      RunAndRelease(state_, DeleteTableRowStatement(table_.Name));
      key = Key();
    } else {
      key = Key();
      RunAndRelease(state_, DeleteTableRowStatement(table_.Name));
    }
    const QString tableRow = InsertTableRowStatement(table_.Name, key, description);
    Copy(tableRow);
    RunAndRelease(state_, tableRow);
    if (proxy_)
      MonitorHeartbeat(state_);
    else if (state_.Ui)
      state_.Ui->PumpEvents();

    ShowStatusWithDash(state_,
                       QStringLiteral("Updating DOCSCOLUMN for %1 in library %2").arg(table_.Name, library_));
    RunAndRelease(state_, DeleteColumnRowsStatement(table_.Name));
    for (const QString& name : table_.DictionaryOrder) {
      for (const SystemColumn& column : table_.Columns) {
        if (column.Name != name) continue;
        const QString row = InsertColumnRowStatement(table_, column, Key(), state_.Library.OwnerName);
        Copy(row);
        RunAndRelease(state_, row);
      }
    }
  }

  SharedState& state_;
  const SystemTable& table_;
  QString library_;
  bool proxy_;
};

// A queue table dropped under live triggers would make every profile save fail until the triggers
// are built again, and the set-up can stop before it gets there: the triggers go first.
void DropQueueTriggers(SharedState& state, const QString& library) {
  ShowStatusWithDash(state, QStringLiteral("Dropping any existing triggers in ") + library);
  for (const QString& trigger : {kProfileTrigger, kFolderItemTrigger}) {
    const QString drop = DropTriggerStatement(trigger, state.Library.DatabaseEngine);
    WriteLog(state, StatementCopy(drop));
    RunAndRelease(state, drop);
  }
}

bool MainSequence(SharedState& state, const QString& library) {
  bool result = true;
  if (!state.Library.SettingsTableExists) SetupSettingsTable(state);

  const SystemTable& queue = TableDefinition(TableKind::Queue);
  bool buildQueue = true;
  if (state.Library.QueueTableExists)
    buildQueue = ShowMessage(state,
                             QStringLiteral("Table %1 already exists in library %2 - do you want to drop and "
                                            "re-create it?")
                                 .arg(queue.Name, library),
                             BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
  if (buildQueue) {
    DropQueueTriggers(state, library);
    TableProcedure(state, queue, library).Run(true);
    if (!BuildTriggers(state)) {
      WriteLog(state,
               QStringLiteral("Error: Unable to create PROFILE_NEEDS_FOLDERING trigger - verify that you are "
                              "connected to the %1 database as %2")
                   .arg(library, state.Library.OwnerName));
      result = false;
    }
  }

  if (!state.Library.ProxyTableExists) {
    TableProcedure(state, TableDefinition(TableKind::Proxy), library).Run(true);
    if (state.Ui)
      state.Ui->SetMenuVisible(QStringLiteral("MNAmbrellisProxy"), state.Library.ProxyTableExists);
  }
  if (!state.Library.AutobuilderTableExists)
    TableProcedure(state, TableDefinition(TableKind::Autobuilder), library).Run(true);
  if (!state.Library.SubscriptionTableExists)
    TableProcedure(state, TableDefinition(TableKind::Subscription), library).Run(true);

  const double clientAndMatter = RunForNumber(
      state,
      QStringLiteral("SELECT COUNT(*) FROM [OWNER].DOCSTABLE WHERE TABLE_NAME IN ('CLIENT', 'MATTER')"));
  if (clientAndMatter != 2)
    state.Library.CmpgTableExists = false;
  else if (!state.Library.CmpgTableExists)
    TableProcedure(state, TableDefinition(TableKind::Cmpg), library).Run(false);
  RefreshPresence(state, TableKind::Cmpg, library);

  ShowStatusWithDash(state, kProductName + QStringLiteral(" Setup complete for ") + library);
  return result;
}

}  // namespace

bool BuildTable(SharedState& state) {
  if (state.Library.DatabaseEngine == 0) {
    ShowMessage(state, QStringLiteral("Error: Database Engine value not set for SQL - cannot continue"),
                BoxIcon::Exclamation);
    return false;
  }
  const QString library = state.Session.LibraryObject ? state.Session.LibraryObject->Name() : QString();
  try {
    return MainSequence(state, library);
  } catch (const StopSetup&) {
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("BuildTable"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    LogError(state, 0, QStringLiteral("BuildTable"), QString());
  }
  WriteLog(state, DashLine());
  return false;
}

}  // namespace amb
