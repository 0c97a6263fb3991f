#include "setup/BuildTable.h"

#include <QMap>
#include <algorithm>
#include <exception>
#include <optional>

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/DataDictionary.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/library/SettingsTable.h"
#include "common/rules/AsideRows.h"
#include "common/sql/IndexProbe.h"
#include "common/sql/OwnIndexes.h"
#include "common/sql/OwnTables.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/BuildTriggers.h"
#include "setup/LibraryCommand.h"
#include "setup/QueueTableColumns.h"
#include "setup/QueueTableUpgrade.h"
#include "setup/SystemTables.h"
#include "setup/TriggerProbe.h"
#include "setup/TriggerTexts.h"

namespace amb {

namespace {

const QString kProxyKeyFailure = QStringLiteral(
    "Error: Unable to determine a System_ID for this process.\r\n"
    "(Note: If you are using Windows XP, this is a known OpenText issue described in SD017875)");

// The table procedure stops the whole set-up.
struct StopSetup {};

// A stop ends the set-up between its steps: each table made so far is whole, and the set-up run
// again completes the rest.
void EndIfStopped(const SharedState& state) {
  if (StopRequested(state)) throw StopSetup{};
}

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

// An index of the name of one a table of set-up's needs, that another made.
void SayOtherIndex(SharedState& state, const QString& library, const QString& statement,
                   const IndexShape& other) {
  const IndexShape own = ShapeOfIndex(statement);
  LogWithDash(state,
              OtherIndexText(library, other, QStringLiteral("set-up makes none of its own in its place"),
                             QStringLiteral("each read of %1 by %2 reads the whole table")
                                 .arg(own.Table, own.Columns.join(QStringLiteral(", ")))));
}

class TableProcedure {
 public:
  TableProcedure(SharedState& state, const SystemTable& table, const QString& library)
      : state_(state), table_(table), library_(library), proxy_(table.Kind == TableKind::Proxy) {}

  // Builds the table anew; false when one of its statements failed. Throws StopSetup when the
  // set-up must end.
  bool Run(bool refreshPresence) {
    Drop();
    Create();
    Verify();
    Register();
    if (refreshPresence) RefreshPresence(state_, table_.Kind, library_);
    return complete_;
  }

  // A table that is there already gets what a set-up stopped or failed half-way left out: its
  // grants, its indexes and its data-dictionary rows. Its data stays.
  bool Complete() {
    ShowStatusWithDash(
        state_, QStringLiteral("Completing existing table %1 in library %2").arg(table_.Name, library_));
    // A grant is not judged: installations know one of the two grantees, and the other one fails.
    for (const QString& grant : GrantStatements(table_.Name)) RunAndRelease(state_, grant);
    MakeIndexes();
    if (!Registered()) Register();
    return complete_;
  }

 private:
  void Copy(const QString& statement, bool secondFormCreate = false) {
    if (!proxy_) WriteLogBlock(state_, StatementCopy(statement, secondFormCreate));
  }

  void Accept(const QString& statement) {
    if (!RunAccepted(state_, statement)) complete_ = false;
  }

  // An index that is there already is kept (the FOLDER_ITEM ones outlive the queue table); one of the
  // name that another made is said, and none is made in its place.
  void MakeIndex(const QString& statement) {
    IndexShape other;
    const TableMaker maker = IndexMakerOf(state_, statement, &other);
    if (maker == TableMaker::Unknown)
      complete_ = false;
    else if (maker == TableMaker::Missing)
      Accept(statement);
    else if (maker == TableMaker::Other)
      SayOtherIndex(state_, library_, statement, other);
  }

  void MakeIndexes() {
    const bool oracleForm = UsesOracleForm(table_.Kind, state_.Library.DatabaseEngine);
    // What the program adds beside the queue is made by the trigger build's upgrade, which every
    // set-up runs after the table, as warnings where it cannot be.
    if (oracleForm) return;
    MakeIndex(TableIndexStatement(table_));
    if (table_.Kind == TableKind::Queue)
      for (const QString& index : FolderItemIndexStatements(state_.Library.NextColumnName)) MakeIndex(index);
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
    MakeIndexes();
  }

  void Verify() {
    if (CheckForTable(state_, table_.Name)) return;
    complete_ = false;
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

  // One DOCSTABLE row and one DOCSCOLUMN row for each of the table's columns; a dictionary that
  // cannot be read counts as incomplete and is written again.
  bool Registered() {
    const std::optional<int> tables = RunForCount(
        state_,
        QStringLiteral("SELECT COUNT(*) FROM [OWNER].DOCSTABLE WHERE TABLE_NAME = '%1'").arg(table_.Name));
    if (tables != 1) return false;
    if (!RunSQL(state_, QStringLiteral("SELECT COLNAME, COUNT(*) FROM [OWNER].DOCSCOLUMN WHERE TBNAME = '%1' "
                                       "GROUP BY COLNAME")
                            .arg(table_.Name)) ||
        SqlFailed(state_)) {
      ReleaseSqlResults(state_);
      return false;
    }
    QMap<QString, int> rows;
    if (SqlRowCount(state_) > 0) {
      do {
        rows[SqlValue(state_).trimmed().toUpper()] = ClampToInt(SqlNumber(state_, 2));
      } while (SqlNextRow(state_));
    }
    ReleaseSqlResults(state_);
    for (const QString& name : table_.DictionaryOrder)
      if (rows.value(name.toUpper()) != 1) return false;
    return true;
  }

  void Register() {
    ShowStatusWithDash(state_,
                       QStringLiteral("Updating DOCSTABLE for %1 in library %2").arg(table_.Name, library_));
    const QString description = TableDescription(table_.Kind, state_.Program.AppTitle, state_.Now().date());
    int key = 0;
    if (proxy_) {
      Accept(DeleteTableRowStatement(table_.Name));
      key = Key();
    } else {
      key = Key();
      Accept(DeleteTableRowStatement(table_.Name));
    }
    const QString tableRow = InsertTableRowStatement(table_.Name, key, description);
    Copy(tableRow);
    Accept(tableRow);
    if (proxy_)
      MonitorHeartbeat(state_);
    else if (state_.Ui)
      state_.Ui->PumpEvents();

    ShowStatusWithDash(state_,
                       QStringLiteral("Updating DOCSCOLUMN for %1 in library %2").arg(table_.Name, library_));
    Accept(DeleteColumnRowsStatement(table_.Name));
    for (const QString& name : table_.DictionaryOrder) {
      for (const SystemColumn& column : table_.Columns) {
        if (column.Name != name) continue;
        const QString row = InsertColumnRowStatement(table_, column, Key(), state_.Library.OwnerName);
        Copy(row);
        Accept(row);
      }
    }
  }

  SharedState& state_;
  const SystemTable& table_;
  QString library_;
  bool proxy_;
  bool complete_ = true;
};

// A queue table dropped under live triggers would make every profile save fail until the triggers
// are built again, and the set-up can stop before it gets there: the triggers go first.
// A trigger of their names on a table of another's is never dropped: the trigger build says it.
void DropQueueTriggers(SharedState& state, const QString& library) {
  ShowStatusWithDash(state, QStringLiteral("Dropping any existing triggers in ") + library);
  for (const QString& trigger : {kProfileTrigger, kFolderItemTrigger}) {
    if (ProbeTriggerMaker(state, trigger) == TableMaker::Other) continue;
    const QString drop = DropTriggerStatement(trigger, state.Library.DatabaseEngine);
    WriteLogBlock(state, StatementCopy(drop));
    RunAndRelease(state, drop);
  }
}

// The settings table's index (outside Oracle), made by the settings table's own set-up; made here
// when a stopped run left it out.
const QString kSettingsIndexStatement = QStringLiteral(
    "CREATE INDEX TREL_SETTINGS_INDEX ON [OWNER].TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY)");

bool MakeMissingIndex(SharedState& state, const QString& statement) {
  IndexShape other;
  switch (IndexMakerOf(state, statement, &other)) {
    case TableMaker::Program:
      return true;
    case TableMaker::Missing:
      return RunAccepted(state, statement);
    case TableMaker::Other:
      SayOtherIndex(state, ConnectedLibraryName(state), statement, other);
      return true;
    case TableMaker::Unknown:
      break;
  }
  return false;
}

// Whether both of the program's queue triggers are there; none when the catalogue could not be read.
// One of their names on another's table is none of them: the trigger build says it.
std::optional<bool> QueueTriggersPresent(SharedState& state) {
  bool present = true;
  for (const QString& trigger : {kProfileTrigger, kFolderItemTrigger}) {
    const TableMaker maker = ProbeTriggerMaker(state, trigger);
    if (maker == TableMaker::Unknown) return std::nullopt;
    if (maker != TableMaker::Program) present = false;
  }
  return present;
}

// A kept queue table ends as a new one would: its optional columns registered, and its triggers
// built when either is missing (a set-up stopped between the table and its triggers).
bool CompleteQueue(SharedState& state) {
  const std::optional<bool> triggers = QueueTriggersPresent(state);
  if (!triggers) return false;
  return *triggers ? AddFolderColumns(state) : BuildTriggers(state);
}

// A table of the name that another made stays as it is, with its rows and its registration: the
// set-up says so once and makes none in its place.
bool OtherMade(SharedState& state, TableKind kind, const QString& library) {
  QStringList columns;
  if (ProbeTableMaker(state, SystemTableShape(kind), &columns) != TableMaker::Other) return false;
  LogWithDash(state, OtherTableText(library, TableDefinition(kind).Name, columns,
                                    QStringLiteral("set-up makes none of its own in its place"),
                                    kind == TableKind::Queue
                                        ? QStringLiteral("no trigger queues a saved document or folder item")
                                        : QStringLiteral("what keeps its rows there cannot be used")));
  return true;
}

// A table that is there is completed; one that is missing is made.
bool MakeOrComplete(SharedState& state, TableKind kind, bool exists, const QString& library,
                    bool refreshPresence = true) {
  // Looked for whatever the presence flag says: a flag from a probe that failed would have the table
  // dropped and made again.
  if (OtherMade(state, kind, library)) return true;
  TableProcedure procedure(state, TableDefinition(kind), library);
  return exists ? procedure.Complete() : procedure.Run(refreshPresence);
}

// The queue table made, or kept and completed, and its triggers built; a queue table of the name
// that another made is left as it is, and no trigger is built to write into it.
bool MakeQueue(SharedState& state, const QString& library) {
  if (OtherMade(state, TableKind::Queue, library)) return false;
  bool ok = true;
  const SystemTable& queue = TableDefinition(TableKind::Queue);
  bool buildQueue = true;
  if (state.Library.QueueTableExists)
    buildQueue = ShowMessage(state,
                             QStringLiteral("Table %1 already exists in library %2 - do you want to drop and "
                                            "re-create it?")
                                 .arg(queue.Name, library),
                             BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
  EndIfStopped(state);
  if (buildQueue) {
    DropQueueTriggers(state, library);
    if (!TableProcedure(state, queue, library).Run(true)) ok = false;
    if (!BuildTriggers(state)) {
      WriteLog(state,
               QStringLiteral("Error: Unable to create PROFILE_NEEDS_FOLDERING trigger - verify that you are "
                              "connected to the %1 database as %2")
                   .arg(library, state.Library.OwnerName));
      ok = false;
    }
  } else {
    // The table and its rows stay; what a stopped set-up left out is made now.
    if (!TableProcedure(state, queue, library).Complete()) ok = false;
    if (!CompleteQueue(state)) ok = false;
  }
  return ok;
}

// Rows an import stopped before holder rows were written are nobody's to remove: the set-up says once
// where they are, and the operating notes tell a DBA how to see and remove them.
void SayUnheldAsideRows(SharedState& state) {
  const QStringList unheld = UnheldAsideRows(state);
  if (unheld.isEmpty()) return;
  LogWithDash(state, QStringLiteral("Warning: TREL_SETTINGS holds rows that a rules import stopped under an "
                                    "earlier version left aside, which nothing removes: %1. They take no "
                                    "part in the rules; docs/operating.md (\"Rows a stopped import of an "
                                    "earlier version left aside\") tells how to see and remove them.")
                         .arg(unheld.join(QStringLiteral(", "))));
}

// The settings table made, or its registration and index completed, and the rows a stopped rules
// import of this station left aside in it removed; one of the name that another made is said once by
// the look before its set-up, and nothing is made on it.
bool MakeSettings(SharedState& state) {
  if (state.Library.SettingsTableExists && SettingsTableMadeByAnother(state)) return false;
  bool ok = true;
  if (!state.Library.SettingsTableExists && !SetupSettingsTable(state)) ok = false;
  // A registration a stopped or failed set-up left short is written again, as for the other tables.
  if (!RegisteredAsItStands(state, kSettingsTable)) {
    state.Library.SettingsTableExists = false;
    if (!SetupSettingsTable(state) || !RegisteredAsItStands(state, kSettingsTable)) return false;
  }
  if (!IsOracle(state) && !MakeMissingIndex(state, kSettingsIndexStatement)) ok = false;
  if (state.Library.SettingsTableExists) {
    RemoveStoppedAsideRows(state);
    SayUnheldAsideRows(state);
  }
  return ok;
}

bool MainSequence(SharedState& state, const QString& library) {
  bool result = MakeSettings(state);

  if (!MakeQueue(state, library)) result = false;

  EndIfStopped(state);
  if (!MakeOrComplete(state, TableKind::Proxy, state.Library.ProxyTableExists, library)) result = false;
  if (state.Ui) state.Ui->SetMenuVisible(QStringLiteral("MNAmbrellisProxy"), state.Library.ProxyTableExists);
  EndIfStopped(state);
  if (!MakeOrComplete(state, TableKind::Autobuilder, state.Library.AutobuilderTableExists, library))
    result = false;
  EndIfStopped(state);
  if (!MakeOrComplete(state, TableKind::Subscription, state.Library.SubscriptionTableExists, library))
    result = false;

  EndIfStopped(state);
  const std::optional<int> clientAndMatter = RunForCount(
      state,
      QStringLiteral("SELECT COUNT(*) FROM [OWNER].DOCSTABLE WHERE TABLE_NAME IN ('CLIENT', 'MATTER')"));
  if (!clientAndMatter)
    result = false;
  else if (*clientAndMatter != 2)
    state.Library.CmpgTableExists = false;
  else if (!MakeOrComplete(state, TableKind::Cmpg, state.Library.CmpgTableExists, library, false))
    result = false;
  RefreshPresence(state, TableKind::Cmpg, library);

  ShowStatusWithDash(state, kProductName + QStringLiteral(" Setup complete for ") + library);
  return result;
}

}  // namespace

bool BuildTable(SharedState& state) {
  if (EngineUnknown(state)) return false;
  const QString library = ConnectedLibraryName(state);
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
