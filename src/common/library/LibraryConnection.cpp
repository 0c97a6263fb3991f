#include "common/library/LibraryConnection.h"

#include <optional>

#include "common/CommandSwitches.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/StandardError.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryPreparation.h"
#include "common/library/SessionGuard.h"
#include "common/rules/RuleLoader.h"
#include "common/sql/SqlObjectSetup.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"

namespace amb {

namespace {

struct TableFlag {
  int Field;
  const char* Table;
  bool SharedState::LibraryState::*Flag;
};

// In the order they are probed: the tables the trigger status needs first, then the others.
const TableFlag kFirstTables[] = {
    {cache::SettingsTable, "TREL_SETTINGS", &SharedState::LibraryState::SettingsTableExists},
    {cache::QueueTable, "NEEDS_FOLDERING", &SharedState::LibraryState::QueueTableExists},
    {cache::CmpgTable, "TREL_CMPG", &SharedState::LibraryState::CmpgTableExists},
};
const TableFlag kOtherTables[] = {
    {cache::SecuringTable, "NEEDS_SECURING", &SharedState::LibraryState::SecuringTableExists},
    {cache::AutobuilderTable, "TREL_AUTOBUILDER", &SharedState::LibraryState::AutobuilderTableExists},
    {cache::SubscriptionTable, "TREL_SUBSCRIPTION", &SharedState::LibraryState::SubscriptionTableExists},
    {cache::ProxyTable, "TREL_PROXY", &SharedState::LibraryState::ProxyTableExists},
    {cache::AuditSecTable, "TREL_AUDIT_SEC", &SharedState::LibraryState::AuditSecTableExists},
};

QString UpperTrimmed(const QString& text) {
  return Trim(text).toUpper();
}

void RefreshViews(SharedState& state) {
  if (state.Program.CommandLine.toUpper().contains(QLatin1String("/RV")) || !state.Session.Dm) return;
  if (const dm::DmClientCommandsPtr commands = state.Session.Dm->ClientCommands())
    commands->RunCommand(QString(), QString(), dm::kRefreshAllViews, 0, nullptr);
}

// A warning that ends the connect before anything was changed.
bool StopEarly(SharedState& state, const QString& text, bool dashFirst) {
  if (dashFirst) WriteLog(state, DashLine());
  WriteLog(state, text);
  WriteLog(state, EqualsLine());
  RefreshViews(state);
  return false;
}

void BuildCache(SharedState& state, int count) {
  state.Library.LibraryCacheCount = count;
  state.Library.LibraryCache.assign(static_cast<size_t>(count) + 1, LibraryCacheEntry{});
  for (int i = 1; i <= count; ++i) {
    const dm::DmLibraryPtr item = state.Session.LibsObject->Item(i);
    if (!item) continue;
    state.Library.LibraryCache[static_cast<size_t>(i)][cache::Name] = item->Name();
    if (item->IsPrimary() && state.Ui)
      state.Ui->SetToolTip(QStringLiteral("LabelUserName"),
                           QStringLiteral("%1 primary library is %2").arg(item->UserId(), item->Name()));
  }
}

// Unless the library connected before is still the library object and its SQL object untouched, the
// state no longer describes one library: an SQL object left from that library would answer for
// another, so it is let go, and the next connect of any name runs in full.
void SettleAfterFailure(SharedState& state, const QString& before, bool sqlObjectReplaced) {
  const bool intact = !sqlObjectReplaced && !state.Library.ConnectIncomplete && !before.isEmpty() &&
                      IsSet(state.Session.LibraryObject) &&
                      UpperTrimmed(state.Session.LibraryObject->Name()) == before;
  if (intact) return;
  if (!sqlObjectReplaced) state.Session.SQLObject.reset();
  state.Library.ConnectIncomplete = true;
}

// Steps 10 to 15 failed: the library object falls back to the platform's current library.
// Nobody reads an unattended program's log while it runs: why a library cannot be used goes to
// standard error too.
void SayUnattended(const SharedState& state, const QString& line) {
  const QString commandLine = state.Program.CommandLine.toUpper();
  if (!HasSwitch(commandLine, QStringLiteral("/G")) && !HasSwitch(commandLine, QStringLiteral("/X"))) return;
  WriteStandardError(line);
}

// A library that stayed silent since its last connect was said then: the log alone takes it again.
bool FailConnect(SharedState& state, const QString& name, const QString& text, const QString& before,
                 bool sqlObjectReplaced, bool saidBefore = false) {
  WriteLog(state, DashLine());
  if (!text.isEmpty()) {
    const QString line = text.startsWith(QLatin1String("Error: ")) ? text : QStringLiteral("Error: ") + text;
    WriteLog(state, line);
    WriteLog(state, DashLine());
    if (!saidBefore) SayUnattended(state, line);
  }
  CheckFusion(state, QStringLiteral("ConnectLibrary"));
  if (IsSet(state.Session.FusionApp)) state.Session.LibraryObject = state.Session.FusionApp->CurrentLibrary();
  if (!state.Session.LibraryObject)
    WriteLog(state,
             QStringLiteral("Error: Unable to set library object to %1 - library object set to nothing")
                 .arg(name));
  else if (!SameLibrary(state.Session.LibraryObject->Name(), name))
    WriteLog(state, QStringLiteral("Error: Unable to set library object to %1 - library object set to %2")
                        .arg(name, state.Session.LibraryObject->Name()));
  WriteLog(state, EqualsLine());
  SettleAfterFailure(state, before, sqlObjectReplaced);
  return false;
}

void CheckLibraryMenu(SharedState& state, const QString& library) {
  if (!state.Ui) return;
  const int count = state.Session.LibsObject->Count();
  for (int i = 0; i < count; ++i) {
    const QString entry = QStringLiteral("MNLibList(%1)").arg(i);
    state.Ui->SetMenuChecked(entry, SameLibrary(state.Ui->Text(entry), library));
  }
}

void IdentifyServerAndDatabase(SharedState& state, LibraryCacheEntry& entry, const QString& library) {
  if (entry[cache::ServerAndDatabase].isEmpty()) {
    LogWithDash(state, QStringLiteral("Retrieving library information"));
    RunSQL(state, QStringLiteral("SELECT LIBRARY_NAME, DATABASE_NAME, DATABASE_ENGINE, SERVER_LOCATION "
                                 "FROM [OWNER].REMOTE_LIBRARIES WHERE SYSTEM_ID = 0"));
    state.Library.DatabaseName = SqlValue(state, 2);
    state.Library.DatabaseServer = SqlValue(state, 4);
    ReleaseSqlResults(state);
    entry[cache::ServerAndDatabase] = state.Library.DatabaseServer + u':' + state.Library.DatabaseName;
  }
  const QString known = entry[cache::ServerAndDatabase];
  state.Library.DatabaseServer = QString();
  state.Library.DatabaseName = library;
  const int colon = known.indexOf(u':');
  if (colon < 0) {
    state.Library.DatabaseServer = known;
  } else {
    state.Library.DatabaseServer = Trim(known.left(colon));
    state.Library.DatabaseName = Trim(known.mid(colon + 1));
  }
}

template <size_t N>
void SetTableFlags(SharedState& state, LibraryCacheEntry& entry, const TableFlag (&flags)[N]) {
  for (const TableFlag& t : flags) {
    QString& field = entry[t.Field];
    const bool exists = field.isEmpty() ? CheckForTable(state, QLatin1String(t.Table)) : Val(field) != 0;
    state.Library.*t.Flag = exists;
    field = FlagText(exists);
  }
}

// The queue table's optional columns count only when the data dictionary lists them.
void IdentifyQueueColumns(SharedState& state, LibraryCacheEntry& entry, const QString& library) {
  state.Library.QueueMachineNameColumn.clear();
  state.Library.QueueLockTimeColumn.clear();
  state.Library.QueueTableNameColumn.clear();
  if (!entry[cache::QueueMachineNameColumn].isEmpty()) {
    state.Library.QueueMachineNameColumn = entry[cache::QueueMachineNameColumn];
    state.Library.QueueLockTimeColumn = entry[cache::QueueLockTimeColumn];
    state.Library.QueueTableNameColumn = entry[cache::QueueTableNameColumn];
    return;
  }
  LogWithDash(state, QStringLiteral("Identifying columns in NEEDS_FOLDERING table in library ") + library);
  RunSQL(state, QStringLiteral("SELECT COLNAME FROM [OWNER].DOCSCOLUMN "
                               "WHERE TBNAME = 'NEEDS_FOLDERING' "
                               "AND COLNAME IN ('MACHINE_NAME', 'LOCK_TIME', 'TABLE_NAME')"));
  do {
    const QString column = SqlValue(state);
    if (column == QLatin1String("MACHINE_NAME")) state.Library.QueueMachineNameColumn = column;
    if (column == QLatin1String("LOCK_TIME")) state.Library.QueueLockTimeColumn = column;
    if (column == QLatin1String("TABLE_NAME")) state.Library.QueueTableNameColumn = column;
  } while (SqlNextRow(state) != 0);
  ReleaseSqlResults(state);
  entry[cache::QueueMachineNameColumn] = state.Library.QueueMachineNameColumn;
  entry[cache::QueueLockTimeColumn] = state.Library.QueueLockTimeColumn;
  entry[cache::QueueTableNameColumn] = state.Library.QueueTableNameColumn;
}

// The settings just loaded, recorded for the library (nothing reads them back).
void MirrorSettings(SharedState& state, LibraryCacheEntry& entry) {
  MirrorRuleSettings(state, entry);
  entry[cache::DefaultFolderLibrary] = state.Rules.DefaultFolderLibrary;
  entry[cache::EmailAddress] =
      state.Library.UserEmailAddress.isEmpty() ? kNoEmailAddress : state.Library.UserEmailAddress;
  entry[cache::ContinueOnMove] = FormatWhole(state.Rules.ContinueOnMove);
  entry[cache::WorkspaceThisUser] = FormatWhole(state.Rules.WorkspaceThisUser);
  entry[cache::ReprofileOnMove] = FormatWhole(state.Rules.ReprofileOnMove);
  entry[cache::MaxItemsToSort] = FormatWhole(state.Rules.MaxItemsToSort);
  entry[cache::TopLevelWarning] = FormatWhole(state.Rules.TopLevelWarning);
  entry[cache::DoDeletedDocs] = FormatWhole(state.Rules.DoDeletedDocs);
  entry[cache::SettingsMirrored] = QStringLiteral("x");
}

// A library whose database is gone, or refuses the log-in, still has its library object; only a
// statement shows that nothing answers. The row every library holds is asked for; the engine's
// answer, which names the database and what is wrong with it, is given back when it fails.
std::optional<QString> WhyLibraryDoesNotAnswer(SharedState& state) {
  RunSQL(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].REMOTE_LIBRARIES WHERE SYSTEM_ID = 0"));
  std::optional<QString> why;
  if (SqlFailed(state))
    why = state.Session.SQLObject ? QStringLiteral("SQL Error #%1: %2")
                                        .arg(QString::number(state.Session.SQLObject->ErrorNumber()),
                                             Trim(state.Session.SQLObject->ErrorText()))
                                  : QStringLiteral("no SQL object");
  ReleaseSqlResults(state);
  return why;
}

// Steps 16 to 26, once the library and its SQL object are in place; they cannot fail the connect.
void LearnLibrary(SharedState& state, LibraryCacheEntry& entry, const QString& library,
                  const QDateTime& start) {
  CheckLibraryMenu(state, library);
  WarnAboutUniqueNames(state, library);
  IdentifyServerAndDatabase(state, entry, library);
  SetTableFlags(state, entry, kFirstTables);
  ShowQueueTriggerStatus(state, entry);
  SetTableFlags(state, entry, kOtherTables);
  IdentifyEmailAddress(state, entry);
  IdentifyQueueColumns(state, entry, library);
  state.Library.MonitorSqlLogin = state.Library.OwnerName;
  state.Library.MonitorSqlPassword.clear();

  if (!state.Rules.KeepLoadedRules) {
    RetrieveRules(state);
    MirrorSettings(state, entry);
    PrepareLibrary(state, entry, library);
  }

  if (entry[cache::Connected].isEmpty()) {
    LogWithDash(
        state,
        QStringLiteral("Connected to %1 Library Object %2.").arg(state.Library.DatabaseEngineName, library));
    entry[cache::Connected] = QStringLiteral("X");
  }
  const double seconds = start.msecsTo(state.Now()) / 1000.0;
  if (seconds > 5)
    LogWithDash(state,
                QStringLiteral("Note: Library Connection took %1 second(s).").arg(FormatWhole(seconds)));
}

// Whether the call names the library in hand, fully connected, as it names itself: most calls do, and
// that needs no upper-casing.
bool NamesLibraryInHand(const SharedState& state, const QString& LibraryName) {
  if (!IsSet(state.Session.LibraryObject) || state.Library.ConnectIncomplete) return false;
  const QString asked = Trim(LibraryName);
  return !asked.isEmpty() && asked == Trim(state.Session.LibraryObject->Name());
}

// Points the cache index at the library's row, building the cache of the session's libraries at the first
// call; false once it has said why there is none.
bool FindCacheRow(SharedState& state, const QString& name) {
  if (!IsSet(state.Session.LibsObject))
    return StopEarly(state, QStringLiteral("Error: Libraries object is empty - cannot process libraries"),
                     true);
  const int count = state.Session.LibsObject->Count();
  if (count == 0)
    return StopEarly(state, QStringLiteral("Warning: Library count is zero - cannot process libraries"),
                     true);
  if (state.Library.LibraryCacheCount == 0) BuildCache(state, count);
  state.Library.LibraryCacheIndex = CacheRowNamed(state, name, Qt::CaseInsensitive);
  if (state.Library.LibraryCacheIndex == 0)
    return StopEarly(
        state, QStringLiteral("Warning: Unable to define library %1 in requisite Library Array").arg(name),
        true);
  return true;
}

// Makes the session's library of that name the current one and shows its user; its own name, or nothing
// once the failure is said.
std::optional<QString> MakeLibraryCurrent(SharedState& state, const QString& name, const QString& before) {
  dm::DmLibraryPtr library = FindSessionLibrary(state, name);
  if (!library) {
    FailConnect(state, name, QStringLiteral("Unable to set LIB object - cannot continue"), before, false);
    return std::nullopt;
  }
  state.Session.LibraryObject = library;
  library->MakeCurrent();
  const QString userId = library->UserId();
  if (userId.isEmpty()) {
    FailConnect(state, name, QStringLiteral("Error: Library UserName not identified"), before, false);
    return std::nullopt;
  }
  const QString libraryName = library->Name();
  if (state.Ui) {
    state.Ui->SetText(QStringLiteral("LabelUserName"), userId);
    state.Ui->SetText(QStringLiteral("LabelPrimaryGroup"), library->PrimaryGroup());
    state.Ui->SetText(QStringLiteral("LabelLibraryName"), libraryName);
  }
  return libraryName;
}

// Sets up the library's SQL object and, the first time, sees its database answer; a library that fails
// is said once however often it is tried.
bool ReachLibraryDatabase(SharedState& state, LibraryCacheEntry& entry, const QString& name,
                          const QString& libraryName, const QString& before) {
  const bool silentBefore = state.Library.SilentLibraries.contains(name);
  QString failure;
  if (!SetUpSqlObject(state, entry, libraryName, &failure)) {
    if (!silentBefore) state.Library.SilentLibraries << name;
    return FailConnect(state, name, failure, before, true, silentBefore);
  }
  if (!IsOracle(state)) DetectDatabaseVersions(state, entry, libraryName);
  if (!IsSet(state.Session.LibraryObject) || !SameLibrary(state.Session.LibraryObject->Name(), name))
    return FailConnect(state, name, QString(), before, true);
  // Once a library has answered, the program run trusts what it learned of it.
  if (entry[cache::Connected].isEmpty()) {
    if (const std::optional<QString> why = WhyLibraryDoesNotAnswer(state)) {
      if (!silentBefore) state.Library.SilentLibraries << name;
      return FailConnect(
          state, name,
          QStringLiteral("Error: Library %1 does not answer - its database cannot be read (%2)")
              .arg(name, *why),
          before, true, silentBefore);
    }
  }
  return true;
}

}  // namespace

bool ConnectLibrary(SharedState& state, const QString& LibraryName) {
  if (!CheckFusion(state, QStringLiteral("ConnectLibrary"))) return false;
  if (NamesLibraryInHand(state, LibraryName)) return true;
  const QString name = UpperTrimmed(LibraryName);
  if (name.isEmpty()) {
    LogWithDash(state, QStringLiteral("Warning: Library name is blank - cannot change connection"));
    return false;
  }
  const QString before =
      IsSet(state.Session.LibraryObject) ? UpperTrimmed(state.Session.LibraryObject->Name()) : QString();
  if (before == name && !state.Library.ConnectIncomplete) return true;
  if (!FindCacheRow(state, name)) return false;

  LibraryCacheEntry& entry = state.Library.LibraryCache[static_cast<size_t>(state.Library.LibraryCacheIndex)];
  const QDateTime start = state.Now();
  if (entry[cache::Connected].isEmpty()) LogWithDash(state, QStringLiteral("Connecting to library ") + name);
  const std::optional<QString> libraryName = MakeLibraryCurrent(state, name, before);
  if (!libraryName || !ReachLibraryDatabase(state, entry, name, *libraryName, before)) return false;
  state.Library.SilentLibraries.removeAll(name);
  state.Library.ConnectIncomplete = false;

  LearnLibrary(state, entry, *libraryName, start);
  RefreshViews(state);
  return true;
}

bool SelectLibrary(SharedState& state) {
  if (!IsSet(state.Session.LibsObject)) {
    const QString text = QStringLiteral(
        "Error: The LIBS API object is no longer defined - this could be a bug in the API itself");
    LogWithDash(state, text);
    ShowMessage(state, text, BoxIcon::Critical);
    return false;
  }
  if (state.Session.LibsObject->Count() <= 1) return true;
  if (!IsSet(state.Session.FusionApp)) {
    LogError(state, 0, QStringLiteral("SelectLibrary"), QStringLiteral("Fusion object is not set"));
    return false;
  }
  const dm::DmLibraryPtr chosen = state.Session.FusionApp->ChooseLibrary();
  if (!chosen) {
    ShowMessage(state, QStringLiteral("Selection canceled"), BoxIcon::Information);
    return false;
  }
  const QString name = chosen->Name();
  if (name.isEmpty()) {
    WriteLog(state, DashLine());
    ShowMessage(state, QStringLiteral("Error: Unable to determine the name for the selected library"),
                BoxIcon::Critical);
    return false;
  }
  if (ConnectLibrary(state, name)) return true;
  WriteLog(state, DashLine());
  ShowMessage(state, QStringLiteral("Error: Unable to connect to library ") + name, BoxIcon::Critical);
  return false;
}

}  // namespace amb
