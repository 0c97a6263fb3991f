/*
 * These tests cover connecting to a library through a simulated document-management session. They
 * check what the connect logs, what it sends to the database, what it keeps in the shared state,
 * what it caches for each library, and what it shows in the window. Each test starts a session
 * with two libraries on one engine and calls ConnectLibrary. StatementMark and StatementsSince
 * bound the statements sent, the log helpers read the log, and ui and dialogs record what the
 * window showed. The first connect learns and repairs the library. Switching away and back reads
 * the cache. NextRun builds a fresh program state over the same libraries to check what persists.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LibraryFixture.h"
#include "common/SettingsStore.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmClient.h"

using namespace amb;
using amb::test::Engine;

namespace {

const QString kMain = QStringLiteral("MAINLIB");
const QString kOther = QStringLiteral("OTHERLIB");

class LibraryConnectionTest : public test::LibraryFixture {
 protected:
  // Both libraries get the same engine. `adjust` lets a test change the simulated libraries'
  // settings, such as the vendor code, user id, version row or user properties. ClientName later
  // heads the default rule template ("ACME MATTERS ...").
  void Start(Engine engine, const std::function<void(dmsim::SessionConfig&)>& adjust = {}) {
    StartSession({{kMain, engine}, {kOther, engine}}, adjust);
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    state.Program.ClientName = QStringLiteral("ACME");
  }

  // A later program run on the same libraries and settings store.
  SharedState& NextRun() {
    // Each state is held by unique_ptr, so the reference returned stays valid when a later NextRun
    // grows the vector. Only the window, the dialogs, the settings store, the log path and the
    // client name are copied from the first run.
    runs.push_back(std::make_unique<SharedState>());
    SharedState& s = *runs.back();
    s.Ui = &ui;
    s.Dialog = &dialogs;
    s.Settings = &settings;
    s.Program.LogFilePath = state.Program.LogFilePath;
    s.Program.ClientName = state.Program.ClientName;
    LogOn(s);
    return s;
  }

  // This counts the refresh-all-views commands sent to the client, which shows whether each
  // connect ended with a refresh.
  int Refreshes() { return Hooks().CountClientCommand(dm::kRefreshAllViews); }

  // Every line in `expected` appears in the log, in this order.
  void ExpectLoggedInOrder(const QStringList& expected) {
    const QStringList lines = LogLines();
    // `from` moves just past each line found, so an expected line that appears only before an
    // earlier one fails. A missing line leaves `from` where it was, so the lines after it are
    // still checked.
    int from = 0;
    for (const QString& line : expected) {
      const int at = lines.indexOf(line, from);
      EXPECT_GE(at, 0) << "missing or out of order: " << line.toStdString();
      if (at >= 0) from = at + 1;
    }
  }

  // Every statement since `mark` ran without a database error.
  void ExpectNoSqlErrors(size_t mark) {
    // `mark` is an index into the statements the session hooks recorded, as returned by
    // StatementMark; 0 covers the whole session.
    const auto& all = Hooks().Statements;
    for (size_t i = mark; i < all.size(); ++i)
      EXPECT_EQ(all[i].ErrorNumber, 0)
          << all[i].Text.toStdString() << " -> " << all[i].ErrorText.toStdString();
  }

  const LibraryCacheEntry& Entry(const SharedState& s, const QString& library) {
    for (const auto& entry : s.Library.LibraryCache)
      if (entry[cache::Name] == library) return entry;
    // After recording the failure, a shared empty entry is returned, so the caller's field reads
    // go on without a dangling reference.
    static const LibraryCacheEntry none;
    ADD_FAILURE() << "no cache entry for " << library.toStdString();
    return none;
  }

  std::vector<std::unique_ptr<SharedState>> runs;
};

// This pairs a cache field index with the text the entry must hold there.
struct FieldValue {
  int field;
  const char* value;
};

TEST_F(LibraryConnectionTest, FirstConnectOfASqlServerLibraryLearnsAndPreparesIt) {
  Start(Engine::SqlServer);
  // The name is passed padded and in lower case; the log and the state show it trimmed and
  // upper-cased.
  EXPECT_TRUE(ConnectLibrary(state, QStringLiteral("  mainlib ")));
  ExpectNoSqlErrors(0);

  ExpectLoggedInOrder({
      QStringLiteral("Connecting to library MAINLIB"),
      QStringLiteral("SQL Database_Engine value is 1"),
      QStringLiteral("SQL Database Owner is 'DOCSADM'"),
      QStringLiteral("Identifying data column type of REGISTRY table from INFORMATION_SCHEMA"),
      QStringLiteral("Data column of registry table is of type 'text'"),
      QStringLiteral("Microsoft SQL Server 2016 - 13.0.5026.0 (X64) - 13.00"),
      QStringLiteral("Database Version is 13.0.5026.0"),
      QStringLiteral("Database Compatibility Level is 130"),
      QStringLiteral("Retrieving library information"),
      QStringLiteral("TREL_SETTINGS does not appear to exist in library MAINLIB"),
      QStringLiteral("NEEDS_FOLDERING does not appear to exist in library MAINLIB"),
      QStringLiteral("Identifying email address (if any) for DMADMIN"),
      QStringLiteral("Identifying columns in NEEDS_FOLDERING table in library MAINLIB"),
      QStringLiteral("Error: Unable to retrieve rules in library MAINLIB"),
      QStringLiteral("Adding LAST_UPDATE column to FOLDER table in library MAINLIB"),
      QStringLiteral("Updating DOCSCOLUMN column LAST_UPDATE for FOLDER table in library MAINLIB"),
      QStringLiteral("Connected to MSSQL 2016 Library Object MAINLIB."),
  });

  EXPECT_EQ(state.Library.DatabaseEngine, 1);
  EXPECT_EQ(state.Library.DatabaseEngineName, QStringLiteral("MSSQL 2016"));
  EXPECT_EQ(state.Library.DatabaseVersion, QStringLiteral("13.0.5026.0"));
  EXPECT_EQ(state.Library.DatabaseCompatibilityLevel, QStringLiteral("130"));
  // LIKE is chosen because the registry DATA column is of type text, as the logged line shows; the
  // server-kind cases give "=" for character types.
  EXPECT_EQ(state.Library.RegistryDataCompare, QStringLiteral(" LIKE "));
  // The outer-join operator and the concatenation operator of the engine, which the Oracle test
  // expects as " (+) = " and " || ".
  EXPECT_EQ(state.Library.SqlOperators[0], QStringLiteral(" =* "));
  EXPECT_EQ(state.Library.SqlOperators[1], QStringLiteral(" + "));
  EXPECT_EQ(state.Library.NextColumnName, QStringLiteral("[NEXT]"));
  EXPECT_EQ(state.Library.DatabaseServer, QStringLiteral("DMSIM"));
  EXPECT_EQ(state.Library.DatabaseName, kMain);
  EXPECT_EQ(state.Library.MonitorSqlLogin, QStringLiteral("DOCSADM"));
  EXPECT_EQ(state.Library.UserEmailAddress, QStringLiteral("dmadmin@example.com"));
  EXPECT_TRUE(state.Library.SecurityLinkColumns);
  EXPECT_FALSE(state.Library.WorkspaceProfileForm);
  EXPECT_TRUE(state.Library.FolderLastUpdate);
  EXPECT_FALSE(state.Library.SettingsTableExists);
  EXPECT_FALSE(state.Library.QueueTableExists);
  EXPECT_EQ(state.Rules.RuleCount, 0);
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);

  // Flags are cached as "-1" for true and "0" for false, as SecurityLink and FolderLastUpdate show
  // against the state's flags. SecurityRights holds the rights the connect found, while the
  // library row itself ends at 255, as PreparationFollowsWhatTheLibraryHolds shows with 191.
  const LibraryCacheEntry& entry = Entry(state, kMain);
  const FieldValue fields[] = {
      {cache::SettingsTable, "0"},
      {cache::QueueTable, "0"},
      {cache::ServerAndDatabase, "DMSIM:MAINLIB"},
      {cache::SettingsMirrored, "x"},
      {cache::SecuringTable, "0"},
      {cache::AutobuilderTable, "0"},
      {cache::SubscriptionTable, "0"},
      {cache::ProxyTable, "0"},
      {cache::CmpgTable, "0"},
      {cache::RootFolderNumber, "0"},
      {cache::TriggerStatus, ""},
      {cache::EmailAddress, "dmadmin@example.com"},
      {cache::AuditSecTable, "0"},
      {cache::Owner, "DOCSADM"},
      {cache::MaxItemsToSort, "0"},
      {cache::QueueMachineNameColumn, ""},
      {cache::SecurityRights, "0"},
      {cache::SecReasonTable, "-1"},
      {cache::ReasonCode98, "-1"},
      {cache::SqlServerVersion, "2016 - 13.0.5026.0 (X64) - 13.00"},
      {cache::SecurityLink, "-1"},
      {cache::WorkspaceProfileForm, "0"},
      {cache::FolderLastUpdate, "-1"},
      {cache::Connected, "X"},
      {cache::RegistryDataCompare, " LIKE "},
      {cache::DatabaseVersion, "13.0.5026.0"},
      {cache::CompatibilityLevel, "130"},
  };
  for (const auto& f : fields) EXPECT_EQ(entry[f.field], QString::fromLatin1(f.value)) << "field " << f.field;
  // Only the library that was connected is marked Connected.
  EXPECT_EQ(Entry(state, kOther)[cache::Connected], QString());

  // What the library got.
  EXPECT_EQ(
      Query(kMain,
            QStringLiteral("SELECT ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE PERSONORGROUP = 0 AND THING = 0"))
          .Values,
      (std::vector<std::vector<QString>>{{QStringLiteral("255")}}));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT DESCRIPTION FROM DOCSADM.SEC_REASON WHERE CODE = 98")),
            QStringLiteral("AMBRELLIS"));
  EXPECT_EQ(
      Query(kMain, QStringLiteral("SELECT CREATOR, CMSTYPE, COL_LENGTH, OBJECTTYPE FROM DOCSADM.DOCSCOLUMN "
                                  "WHERE TBNAME = 'FOLDER' AND COLNAME = 'LAST_UPDATE'"))
          .Values,
      (std::vector<std::vector<QString>>{
          {QStringLiteral("DOCSADM"), QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("EDIT")}}));
  Exec(kMain, QStringLiteral("SELECT LAST_UPDATE FROM DOCSADM.FOLDER"));

  // What the window shows.
  EXPECT_EQ(ui.texts[QStringLiteral("LabelUserName")], QStringLiteral("DMADMIN"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelPrimaryGroup")], QStringLiteral("DOCS_SUPERVISORS"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelLibraryName")], kMain);
  EXPECT_EQ(ui.toolTips[QStringLiteral("LabelUserName")],
            QStringLiteral("DMADMIN primary library is MAINLIB"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTrelStatus")], QString());
  // value(..., true) treats a menu never touched as visible, so false here means the connect hid
  // it.
  EXPECT_FALSE(ui.menuVisible.value(QStringLiteral("MNAmbrellisToggleTrigger"), true));
  EXPECT_TRUE(ui.menuVisible.value(QStringLiteral("MNCleanupWorkspaces")));
  EXPECT_TRUE(ui.menuVisible.value(QStringLiteral("MNRemoveDupWorkspaces")));
  // The one connect sent exactly one views refresh.
  EXPECT_EQ(Refreshes(), 1);
}

TEST_F(LibraryConnectionTest, FirstConnectOfAnOracleLibraryAsksNoServerQuestions) {
  Start(Engine::Oracle);
  // Taking the mark after Start leaves out whatever the session setup sent.
  const size_t mark = StatementMark();
  EXPECT_TRUE(ConnectLibrary(state, kMain));
  ExpectNoSqlErrors(mark);
  ExpectLoggedInOrder({
      QStringLiteral("Connecting to library MAINLIB"),
      QStringLiteral("SQL Database_Engine value is 2"),
      QStringLiteral("SQL Database Owner is 'DOCSADM'"),
      QStringLiteral("Retrieving library information"),
      QStringLiteral("Error: Unable to retrieve rules in library MAINLIB"),
      QStringLiteral("Adding LAST_UPDATE column to FOLDER table in library MAINLIB"),
      QStringLiteral("Updating DOCSCOLUMN column LAST_UPDATE for FOLDER table in library MAINLIB"),
      QStringLiteral("Connected to Oracle Library Object MAINLIB."),
  });
  const QString sent = StatementsSince(mark).join(u'\n');
  // An Oracle library must get none of the probes that are only asked of SQL Server.
  for (const char* absent :
       {"@@VERSION", "serverproperty", "INFORMATION_SCHEMA", "sys.databases", "MAXDOP", "DATETIME"})
    EXPECT_FALSE(sent.contains(QLatin1String(absent))) << absent;
  // The added column uses Oracle's DATE type and is filled with SYSDATE for folders whose PATH
  // begins with AMBRELLIS.
  EXPECT_TRUE(sent.contains(QStringLiteral("ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATE NULL")));
  EXPECT_TRUE(sent.contains(
      QStringLiteral("UPDATE DOCSADM.FOLDER SET LAST_UPDATE = SYSDATE WHERE PATH LIKE 'AMBRELLIS%'")));

  EXPECT_EQ(state.Library.DatabaseEngineName, QStringLiteral("Oracle"));
  EXPECT_EQ(state.Library.RegistryDataCompare, QStringLiteral(" = "));
  EXPECT_EQ(state.Library.SqlOperators[0], QStringLiteral(" (+) = "));
  EXPECT_EQ(state.Library.SqlOperators[1], QStringLiteral(" || "));
  EXPECT_EQ(state.Library.NextColumnName, QStringLiteral("\"NEXT\""));
  EXPECT_TRUE(state.Library.FolderLastUpdate);
  const LibraryCacheEntry& entry = Entry(state, kMain);
  // Nothing from the SQL Server version probes is cached for Oracle; the fields stay empty.
  for (int field : {cache::SqlServerVersion, cache::DatabaseVersion, cache::CompatibilityLevel})
    EXPECT_EQ(entry[field], QString()) << field;
  EXPECT_EQ(entry[cache::RegistryDataCompare], QStringLiteral(" = "));
  EXPECT_EQ(entry[cache::SecurityRights], QStringLiteral("0"));
  EXPECT_EQ(entry[cache::ReasonCode98], QStringLiteral("-1"));
  EXPECT_EQ(entry[cache::FolderLastUpdate], QStringLiteral("-1"));
  EXPECT_EQ(
      Scalar(kMain, QStringLiteral("SELECT ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE PERSONORGROUP = 0")),
      QStringLiteral("255"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN "
                                         "WHERE TBNAME = 'FOLDER' AND COLNAME = 'LAST_UPDATE'")),
            QStringLiteral("1"));
}

// Each test below runs once with SQL Server libraries and once with Oracle ones.
class ConnectBothEngines : public LibraryConnectionTest, public ::testing::WithParamInterface<Engine> {};

TEST_P(ConnectBothEngines, ASecondConnectUsesTheCache) {
  Start(GetParam());
  // Connecting kOther between the two kMain connects matters: connecting the library already
  // connected does nothing, as TheLibraryAlreadyConnectedIsLeftAlone shows, so switching away
  // forces the cached path.
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  ClearLog();
  const size_t mark = StatementMark();
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  // Only the queue-column probe asks again: this library's queue table has no MACHINE_NAME.
  EXPECT_EQ(StatementsSince(mark),
            QStringList{QStringLiteral(
                            "SELECT COLNAME FROM DOCSADM.DOCSCOLUMN "
                            "WHERE TBNAME = 'NEEDS_FOLDERING' AND COLNAME IN ('MACHINE_NAME', 'LOCK_TIME', "
                            "'TABLE_NAME')") +
                        (GetParam() == Engine::Oracle ? QString() : QStringLiteral(" OPTION (MAXDOP 1)"))});
  EXPECT_FALSE(LogText().contains(QStringLiteral("Connecting to library")));
  EXPECT_FALSE(LogText().contains(QStringLiteral("Connected to")));
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);
  EXPECT_EQ(ui.texts[QStringLiteral("LabelLibraryName")], kMain);
  // Each of the three connects refreshed the views, the cached one included.
  EXPECT_EQ(Refreshes(), 3);
}

// The library object of a library whose database is gone is there all the same; every statement
// fails. Such a library is not connected, and nothing is learned or repaired from its silence.
TEST_P(ConnectBothEngines, ALibraryWhoseDatabaseDoesNotAnswerIsNotConnected) {
  Start(GetParam());
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ClearLog();
  Hooks().FailStatement(
      QStringLiteral("."), 4060,
      QStringLiteral("Cannot open database \"OTHERLIB\" requested by the login. The login failed."), 1000);
  // The failing connect must return false even though the platform accepted the library.
  EXPECT_FALSE(ConnectLibrary(state, kOther));
  // The line names the library and gives the engine's answer, tagged as the engine tags it.
  const QRegularExpression line(QStringLiteral(
      "Error: [^\\n]*Library OTHERLIB does not answer - its database cannot be read \\(SQL Error #4060: .*Cannot "
      "open database \"OTHERLIB\" requested by the login\\. The login failed\\.\\)\\r?\n"));
  EXPECT_TRUE(LogText().contains(line)) << LogText().toStdString();
  EXPECT_FALSE(LogText().contains(QStringLiteral("Connected to")));
  // No access-rights value was logged, and none is cached, because nothing may be learned from
  // statements that all failed.
  EXPECT_FALSE(LogText().contains(QStringLiteral("ACCESSRIGHTS 255")));
  EXPECT_TRUE(Entry(state, kOther)[cache::SecurityRights].isEmpty());
  // The state records that the connect did not finish.
  EXPECT_TRUE(state.Library.ConnectIncomplete);
}

TEST_P(ConnectBothEngines, ALibraryWithSettingsButNoRuleGetsTheDefaultRule) {
  Start(GetParam());
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  // This creates the settings table in kMain, so the next run finds it.
  ASSERT_TRUE(SetupSettingsTable(state));

  // The next program run finds the table, no rule in it, and its repairs already made.
  SharedState& next = NextRun();
  const size_t mark = StatementMark();
  ASSERT_TRUE(ConnectLibrary(next, kMain));
  ExpectNoSqlErrors(0);
  EXPECT_TRUE(next.Library.SettingsTableExists);
  ASSERT_EQ(next.Rules.RuleCount, 1);
  // The single rule sits at index 1 of RulesArray.
  const RuleRecord& rule = next.Rules.RulesArray[1];
  EXPECT_EQ(rule[RuleName], QStringLiteral("***DEFAULT RULE***"));
  EXPECT_EQ(rule[RuleLibrary], kMain);
  // The default template starts with the client name set in Start.
  EXPECT_TRUE(
      rule[RuleTemplate].startsWith(QStringLiteral("ACME MATTERS %\\% [%MATTER.CLIENT_ID.CLIENT_ID%]")));
  // The first run already made every repair, so this run only reads; "set dateformat" is the one
  // other kind of statement allowed.
  for (const QString& sent : StatementsSince(mark))
    EXPECT_TRUE(sent.startsWith(QLatin1String("SELECT")) || sent.startsWith(QLatin1String("select")) ||
                sent.startsWith(QLatin1String("set dateformat")))
        << sent.toStdString();
  // The rights the first run wrote are what this run finds and caches.
  EXPECT_EQ(Entry(next, kMain)[cache::SecurityRights], QStringLiteral("255"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SEC_REASON WHERE CODE = 98")),
            QStringLiteral("1"));
}

TEST_P(ConnectBothEngines, TheLibraryAlreadyConnectedIsLeftAlone) {
  Start(GetParam());
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ClearLog();
  const size_t mark = StatementMark();
  const int refreshes = Refreshes();
  // " MainLib" names the connected library once trimmed and upper-cased, so nothing is sent,
  // logged or refreshed.
  EXPECT_TRUE(ConnectLibrary(state, QStringLiteral(" MainLib")));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  EXPECT_TRUE(LogText().isEmpty());
  EXPECT_EQ(Refreshes(), refreshes);
}

// The name function gives each instance the engine's name, so a failure report says which engine
// failed.
INSTANTIATE_TEST_SUITE_P(BothEngines, ConnectBothEngines,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle), [](const auto& info) {
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

// What a server that is not Oracle tells about itself, and what the connect makes of it.
struct ServerCase {
  const char* name;
  int vendorCode;
  const char* versionRow;
  const char* registryData;  // the REGISTRY.DATA column's type; nullptr keeps the library's text column
  const char* engineName;
  const char* versionField;  // what the cache keeps of the version row; "" asks again on the next connect
  const char* compare;
};

class ConnectServerKinds : public LibraryConnectionTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(ConnectServerKinds, NameVersionAndRegistryComparison) {
  const ServerCase& c = GetParam();
  // Both libraries stay SQL Server in the simulator; only the vendor code and the version row the
  // server reports change.
  Start(Engine::SqlServer, [&](dmsim::SessionConfig& config) {
    for (auto& lib : config.Libraries) {
      lib.VendorCode = c.vendorCode;
      lib.Version = QString::fromLatin1(c.versionRow);
    }
  });
  // Recreating REGISTRY gives its DATA column the case's type, and that type decides
  // RegistryDataCompare: LIKE for text and ntext, "=" for varchar and nvarchar.
  if (c.registryData) {
    Exec(kMain, QStringLiteral("DROP TABLE DOCSADM.REGISTRY"));
    Exec(kMain, QStringLiteral("CREATE TABLE DOCSADM.REGISTRY (SYSTEM_ID INT, NAME VARCHAR(64), DATA %1)")
                    .arg(QLatin1String(c.registryData)));
  }
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  EXPECT_EQ(state.Library.DatabaseEngineName, QLatin1String(c.engineName));
  EXPECT_EQ(Entry(state, kMain)[cache::SqlServerVersion], QLatin1String(c.versionField));
  EXPECT_EQ(state.Library.RegistryDataCompare, QLatin1String(c.compare));
  if (c.registryData) {
    // The logged type name is lower-cased and cut before any length, so "VARCHAR(255)" logs as
    // 'varchar'.
    EXPECT_TRUE(Logged(QStringLiteral("Data column of registry table is of type '%1'")
                           .arg(QString::fromLatin1(c.registryData).section(u'(', 0, 0).toLower())));
  }
  // Sybase is asked the same questions as SQL Server.
  EXPECT_EQ(state.Library.DatabaseVersion, QStringLiteral("13.0.5026.0"));
  EXPECT_EQ(state.Library.DatabaseCompatibilityLevel, QStringLiteral("130"));

  // Switching to kOther and back makes the second kMain connect take the cache. The version is
  // asked again exactly when the case expects an empty cached version field.
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  const size_t mark = StatementMark();
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  const bool askedAgain = StatementsSince(mark).join(u'\n').contains(QStringLiteral("SELECT @@VERSION"));
  EXPECT_EQ(askedAgain, QLatin1String(c.versionField).isEmpty());
  EXPECT_EQ(state.Library.DatabaseEngineName, QLatin1String(c.engineName));
}

// Vendor code 6 names the engine Sybase whatever its version row says. Under code 1, an
// unrecognised row gives plain "MSSQL", and a row without " - " is still cached, upper-cased and
// padded with " - 0.00".
INSTANTIATE_TEST_SUITE_P(
    Servers, ConnectServerKinds,
    ::testing::Values(
        ServerCase{"SybaseWithItsOwnVersionRow", 6, "Adaptive Server Enterprise/16.0 SP03/EBF 27413", nullptr,
                   "Sybase", "", " LIKE "},
        ServerCase{"SybaseAnsweringLikeSqlServer", 6, "Microsoft SQL Server 2016 - 13.0.5026.0 (X64)",
                   "VARCHAR(255)", "Sybase", "2016 - 13.0.5026.0 (X64) - 13.00", " = "},
        ServerCase{"UnrecognisedVersionRow", 1, "Azure SQL Edge Developer (RTM) - 15.0.2000.1552",
                   "NVARCHAR(255)", "MSSQL", "", " = "},
        ServerCase{"VersionWithoutTheDash", 1, "Microsoft SQL Server vNext (CTP) 16.0.100.4", "NTEXT",
                   "MSSQL", "VNEXT (CTP) - 0.00", " LIKE "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryConnectionTest, ConnectsThatStopEarly) {
  Start(Engine::SqlServer);
  // A blank name stops before anything is defined, so no views refresh is sent.
  EXPECT_FALSE(ConnectLibrary(state, QStringLiteral("   ")));
  EXPECT_EQ(
      LogLines(),
      (QStringList{QStringLiteral("Warning: Library name is blank - cannot change connection"), DashLine()}));
  EXPECT_EQ(Refreshes(), 0);

  ClearLog();
  // An unknown name still ends with a refresh but leaves no library object, and the cache keeps
  // only the two session libraries.
  EXPECT_FALSE(ConnectLibrary(state, QStringLiteral("nowhere")));
  EXPECT_EQ(
      LogLines(),
      (QStringList{DashLine(),
                   QStringLiteral("Warning: Unable to define library NOWHERE in requisite Library Array"),
                   EqualsLine()}));
  EXPECT_EQ(Refreshes(), 1);
  EXPECT_FALSE(state.Session.LibraryObject);
  EXPECT_EQ(state.Library.LibraryCacheCount, 2);
}

TEST_F(LibraryConnectionTest, RvSwitchSuppressesTheViewsRefresh) {
  Start(Engine::SqlServer);
  // The "/rv" switch on the command line turns off the refresh the connect would send.
  state.Program.CommandLine = QStringLiteral("/g /rv");
  EXPECT_TRUE(ConnectLibrary(state, kMain));
  EXPECT_EQ(Refreshes(), 0);
}

TEST_F(LibraryConnectionTest, KeptRulesSurviveTheConnectOfAnotherLibrary) {
  Start(Engine::SqlServer);
  // Giving kOther a queue table makes its table flags differ from kMain's, so the test can see
  // them follow the library connected.
  Exec(kOther, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (SID INT)"));
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ASSERT_TRUE(SetupSettingsTable(state));
  // The rule stored under SUB_KEY 'Tax' is read back with its name upper-cased.
  Exec(kMain, QStringLiteral(
                  "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, CHAR_VAL, "
                  "INT_VAL) VALUES ('AMBRELLIS', 'RULE_VALUES', 'Tax', 1, '', 1)"));
  SharedState& next = NextRun();
  ASSERT_TRUE(ConnectLibrary(next, kMain));
  ASSERT_EQ(next.Rules.RuleCount, 1);

  // With KeepLoadedRules set, connecting kOther keeps kMain's rule in place of loading kOther's.
  next.Rules.KeepLoadedRules = true;
  ASSERT_TRUE(ConnectLibrary(next, kOther));
  EXPECT_EQ(next.Rules.RuleCount, 1);
  EXPECT_EQ(next.Rules.RulesArray[1][RuleName], QStringLiteral("TAX"));
  EXPECT_EQ(next.Rules.RulesArray[1][RuleLibrary], kMain);
  EXPECT_TRUE(next.Library.QueueTableExists);  // the table flags follow the library connected
  EXPECT_FALSE(next.Library.SettingsTableExists);
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTrelStatus")], QString());  // as the first library left it
  EXPECT_EQ(Entry(next, kOther)[cache::SecurityRights], QString());
}

TEST_F(LibraryConnectionTest, TheLoadedSettingsAreMirroredIntoTheCache) {
  Start(Engine::SqlServer);
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ASSERT_TRUE(SetupSettingsTable(state));
  const struct {
    const char* key;
    const char* text;
    int number;
    int field;
    const char* mirrored;
  } settings[] = {
      {"PROFILE_EXCLUDE_COLUMN", "EXCLUDE_FILING", 0, cache::ProfileExcludeColumn, "EXCLUDE_FILING"},
      {"DEFAULT_WORKSPACE", "My Work", 0, cache::DefaultWorkspace, "My Work"},
      {"DEFAULT_FOLDER_LIBRARY", " OTHERLIB", 0, cache::DefaultFolderLibrary, " OTHERLIB"},
      {"EMAIL_SERVER", "smtp.example.com", 0, cache::EmailServer, "smtp.example.com"},
      {"PEOPLE_WS_COLUMN", "DISABLED", 0, cache::PeopleWsColumn, "DISABLED"},
      {"PEOPLE_WS_VALUE", "N", 0, cache::PeopleWsValue, "N"},
      {"CONTINUEONMOVE", nullptr, 1, cache::ContinueOnMove, "1"},
      {"WORKSPACETHISUSER", nullptr, 1, cache::WorkspaceThisUser, "1"},
      {"REPROFILEONMOVE", nullptr, 1, cache::ReprofileOnMove, "1"},
      {"MAXITEMSTOSORT", nullptr, 250, cache::MaxItemsToSort, "250"},
      {"TOPLEVELWARNING", nullptr, 1, cache::TopLevelWarning, "1"},
      {"DODELETEDDOCS", nullptr, 1, cache::DoDeletedDocs, "1"},
  };
  // Text settings are written with KEY_TYPE 1, their text in CHAR_VAL and INT_VAL NULL; numeric
  // ones use KEY_TYPE 2 with an empty CHAR_VAL. The mirrored text keeps the leading space of "
  // OTHERLIB".
  for (const auto& c : settings)
    Exec(kMain,
         QStringLiteral(
             "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, CHAR_VAL, "
             "INT_VAL) VALUES ('AMBRELLIS', 'SETTINGS', '%1', %2, '%3', %4)")
             .arg(QLatin1String(c.key), QString::number(c.text ? 1 : 2), QLatin1String(c.text ? c.text : ""),
                  c.text ? QStringLiteral("NULL") : QString::number(c.number)));
  SharedState& next = NextRun();
  ASSERT_TRUE(ConnectLibrary(next, kMain));
  const LibraryCacheEntry& entry = Entry(next, kMain);
  for (const auto& c : settings) EXPECT_EQ(entry[c.field], QString::fromLatin1(c.mirrored)) << c.key;
  EXPECT_EQ(entry[cache::EmailAddress], QStringLiteral("dmadmin@example.com"));
  EXPECT_EQ(entry[cache::RootFolderNumber], QStringLiteral("0"));
  EXPECT_EQ(entry[cache::SettingsMirrored], QStringLiteral("x"));
}

TEST_F(LibraryConnectionTest, EngineFallsBackToTheLibraryRowAndRetriesOnce) {
  // A vendor code of 0 leaves the engine unknown, so the connect asks the library's
  // REMOTE_LIBRARIES row by SQL, as the first logged line shows.
  Start(Engine::SqlServer, [](dmsim::SessionConfig& c) {
    for (auto& lib : c.Libraries) lib.VendorCode = 0;
  });
  EXPECT_TRUE(ConnectLibrary(state, kMain));
  EXPECT_EQ(state.Library.DatabaseEngine, 1);
  ExpectLoggedInOrder({QStringLiteral("Identifying database engine using SQL"),
                       QStringLiteral("SQL Database_Engine value is 1")});

  // With kOther's row also holding 0, the engine stays unknown. The connect retries once and then
  // fails.
  Exec(kOther, QStringLiteral("UPDATE DOCSADM.REMOTE_LIBRARIES SET DATABASE_ENGINE = 0"));
  ClearLog();
  EXPECT_FALSE(ConnectLibrary(state, kOther));
  ExpectLoggedInOrder({QStringLiteral("SQL object not set on first attempt - retrying"), EqualsLine()});
  EXPECT_FALSE(LogText().contains(QStringLiteral("Connected to")));
  // The platform's current library is the one made current before the failure.
  EXPECT_EQ(state.Session.LibraryObject->Name(), kOther);
}

// A connect that fails after the platform switched libraries must not leave a state that a later
// connect of the same name takes for connected, nor an SQL object that answers for the other library.
struct FailingConnect {
  const char* name;
  bool userIdMissing;  // else the engine stays unknown
};

class FailedConnects : public LibraryConnectionTest, public ::testing::WithParamInterface<FailingConnect> {};

TEST_P(FailedConnects, AreNotTakenForAConnectedLibrary) {
  const bool userIdMissing = GetParam().userIdMissing;
  // Libraries[1] is kOther, second in the list Start passes. Only kOther is broken, so kMain can
  // connect first.
  Start(Engine::SqlServer, [&](dmsim::SessionConfig& c) {
    if (userIdMissing)
      c.Libraries[1].UserId.clear();
    else
      c.Libraries[1].VendorCode = 0;
  });
  // When the engine is to stay unknown, kOther's REMOTE_LIBRARIES row must also hold 0, or the SQL
  // fallback would find it.
  if (!userIdMissing) Exec(kOther, QStringLiteral("UPDATE DOCSADM.REMOTE_LIBRARIES SET DATABASE_ENGINE = 0"));
  ASSERT_TRUE(ConnectLibrary(state, kMain));

  EXPECT_FALSE(ConnectLibrary(state, kOther));
  // The query asks whichever library the SQL object is bound to for that library's own name.
  const QString library =
      QStringLiteral("SELECT LIBRARY_NAME FROM [OWNER].REMOTE_LIBRARIES WHERE SYSTEM_ID = 0");
  // The SQL object may fail outright after the failed connect; only an answer it does give is
  // checked.
  if (RunSQL(state, library) && !SqlFailed(state)) {
    EXPECT_NE(SqlValue(state), kMain) << "the SQL object answers for the library connected before";
  }
  // Results are released on both paths before the next connect.
  ReleaseSqlResults(state);
  // A second false result shows the first failure left nothing marked connected that would let a
  // retry skip the work.
  EXPECT_FALSE(ConnectLibrary(state, kOther)) << "a second try runs the connect again";

  // Reconnecting kMain must bind the SQL object to kMain again.
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ASSERT_TRUE(RunSQL(state, library));
  EXPECT_EQ(SqlValue(state), kMain);
  ReleaseSqlResults(state);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedConnects,
                         ::testing::Values(FailingConnect{"UserIdMissing", true},
                                           FailingConnect{"EngineUnknown", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryConnectionTest, OracleLibraryWithoutVendorCodeIsFoundByTheLibraryRow) {
  Start(Engine::Oracle, [](dmsim::SessionConfig& c) {
    for (auto& lib : c.Libraries) lib.VendorCode = 0;
  });
  EXPECT_TRUE(ConnectLibrary(state, kMain));
  EXPECT_EQ(state.Library.DatabaseEngine, 2);
  EXPECT_EQ(state.Library.DatabaseEngineName, QStringLiteral("Oracle"));
}

TEST_F(LibraryConnectionTest, SqlObjectThatCannotBeCreatedFailsTheConnect) {
  Start(Engine::SqlServer);
  // Creating the SQL object by its ProgID fails, so the connect stops before any views refresh.
  Hooks().FailCreate(dm::kSqlObjectProgId);
  EXPECT_FALSE(ConnectLibrary(state, kMain));
  ExpectLoggedInOrder(
      {QStringLiteral("Error: Unable to set PCDClient.PCDSQL object - cannot continue running ") +
           kProductName,
       EqualsLine()});
  EXPECT_EQ(Refreshes(), 0);
}

TEST_F(LibraryConnectionTest, UniqueNamesWarningComesOnceAfterTheParameterIsOn) {
  Start(Engine::SqlServer, [](dmsim::SessionConfig& c) {
    // Only kMain's user properties turn UniqueDocNames on.
    for (auto& [name, value] : c.Libraries[0].UserProperties)
      if (name == QLatin1String("DOCSParms.UniqueDocNames")) value = QStringLiteral("True");
  });
  const QString warning = QStringLiteral(
      "Warning: The library setting Unique Document Names is enabled. This will require you to have unique "
      "folder names "
      "in order to use Ambrellis in library MAINLIB.");
  // Ticking CheckDisplayErrors makes the warning also appear as a message box; Expect supplies the
  // Ok answer that box needs.
  ui.checks[QStringLiteral("CheckDisplayErrors")] = 1;
  dialogs.Expect(BoxAnswer::Ok);
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  EXPECT_TRUE(Logged(warning));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("WARNING!"));
  EXPECT_EQ(dialogs.boxes[0].text, warning);
  // The store records "-1" for this product and library. The next run shares the store, so it
  // neither logs the warning nor shows a second box.
  EXPECT_EQ(settings.GetSetting(kProductName, kMain, QStringLiteral("UniqueNameWarning")),
            QStringLiteral("-1"));

  ClearLog();
  ASSERT_TRUE(ConnectLibrary(NextRun(), kMain));
  EXPECT_FALSE(Logged(warning));
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(LibraryConnectionTest, PreparationFollowsWhatTheLibraryHolds) {
  Start(Engine::SqlServer);
  // An existing rights row of 191 is cached as found and then raised to 255 in the library.
  Exec(kMain, QStringLiteral(
                  "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (0, 191, 0)"));
  // A workspace profile form sets WorkspaceProfileForm, and the connect then hides the two
  // workspace cleanup menus.
  Exec(kMain,
       QStringLiteral(
           "INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME, FORM_TYPE) VALUES (99, 'WORKSPACE_PROF', 'P')"));
  Exec(kMain, QStringLiteral("DROP TABLE DOCSADM.SEC_REASON"));
  // With no email address, the state holds an empty string and the cache holds "*NONE*".
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PEOPLE SET EMAIL_ADDRESS = NULL WHERE USER_ID = 'DMADMIN'"));
  Exec(kMain, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (SID INT)"));
  // The trigger exists but is disabled, so the status is cached as "1" and the toggle menu offers
  // "Enable Triggers".
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.DMSIM_TRIGGERS (NAME, TABLE_NAME, ENABLED) "
                             "VALUES ('PROFILE_NEEDS_FOLDERING', 'PROFILE', 0)"));
  // MACHINE_NAME and TABLE_NAME are registered for the queue table but LOCK_TIME is not, so only
  // the lock-time column name stays empty.
  Exec(kMain,
       QStringLiteral(
           "INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME) VALUES (990, 'NEEDS_FOLDERING', "
           "'MACHINE_NAME'), (991, 'NEEDS_FOLDERING', 'TABLE_NAME')"));
  // A column added by an earlier connect whose registration did not finish.
  Exec(kMain, QStringLiteral("ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATETIME NULL"));

  const size_t mark = StatementMark();
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  const LibraryCacheEntry& entry = Entry(state, kMain);
  EXPECT_EQ(entry[cache::SecurityRights], QStringLiteral("191"));
  EXPECT_EQ(
      Scalar(kMain, QStringLiteral(
                        "SELECT ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE PERSONORGROUP = 0 AND THING = 0")),
      QStringLiteral("255"));
  // With SEC_REASON dropped, both the table flag and the reason-code flag are cached as "0", and
  // no statement names the table.
  EXPECT_EQ(entry[cache::SecReasonTable], QStringLiteral("0"));
  EXPECT_EQ(entry[cache::ReasonCode98], QStringLiteral("0"));
  EXPECT_FALSE(StatementsSince(mark).join(u'\n').contains(QStringLiteral("FROM DOCSADM.SEC_REASON")));
  EXPECT_TRUE(state.Library.WorkspaceProfileForm);
  EXPECT_FALSE(ui.menuVisible.value(QStringLiteral("MNCleanupWorkspaces"), true));
  EXPECT_FALSE(ui.menuVisible.value(QStringLiteral("MNRemoveDupWorkspaces"), true));
  EXPECT_EQ(state.Library.UserEmailAddress, QString());
  EXPECT_EQ(entry[cache::EmailAddress], QStringLiteral("*NONE*"));
  EXPECT_TRUE(state.Library.QueueTableExists);
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTrelStatus")], QStringLiteral("Ambrellis Installed"));
  EXPECT_EQ(entry[cache::TriggerStatus], QStringLiteral("1"));
  EXPECT_TRUE(ui.menuVisible.value(QStringLiteral("MNAmbrellisToggleTrigger")));
  EXPECT_EQ(ui.texts[QStringLiteral("MNAmbrellisToggleTrigger")], QStringLiteral("Enable Triggers"));
  EXPECT_EQ(state.Library.QueueMachineNameColumn, QStringLiteral("MACHINE_NAME"));
  EXPECT_EQ(state.Library.QueueLockTimeColumn, QString());
  EXPECT_EQ(state.Library.QueueTableNameColumn, QStringLiteral("TABLE_NAME"));
  EXPECT_EQ(entry[cache::QueueMachineNameColumn], QStringLiteral("MACHINE_NAME"));
  EXPECT_TRUE(state.Library.FolderLastUpdate);
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN "
                                         "WHERE TBNAME = 'FOLDER' AND COLNAME = 'LAST_UPDATE'")),
            QStringLiteral("1"));
  // Finding the column must not walk the folders of a library that may hold millions.
  EXPECT_FALSE(StatementsSince(mark).join(u'\n').contains(QStringLiteral("COUNT(*) FROM DOCSADM.FOLDER")));

  // Connecting another library shows the workspace tools again; coming back takes the cache.
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  // Connecting a library without the workspace form shows the cleanup menus again and hides the
  // trigger toggle; coming back to kMain restores both from the cache.
  EXPECT_TRUE(ui.menuVisible.value(QStringLiteral("MNCleanupWorkspaces")));
  EXPECT_FALSE(ui.menuVisible.value(QStringLiteral("MNAmbrellisToggleTrigger"), true));
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  EXPECT_EQ(ui.texts[QStringLiteral("MNAmbrellisToggleTrigger")], QStringLiteral("Enable Triggers"));
  EXPECT_EQ(state.Library.QueueMachineNameColumn, QStringLiteral("MACHINE_NAME"));
}

TEST_F(LibraryConnectionTest, ReasonCodeIsNotWrittenWithoutAKey) {
  Start(Engine::SqlServer);
  // FailNextKey makes the next request for a new SYSTEM_ID fail. No reason row 98 is inserted, and
  // the cache records "0", yet the connect still succeeds.
  Hooks().FailNextKey(0, 1);
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  EXPECT_EQ(Entry(state, kMain)[cache::ReasonCode98], QStringLiteral("0"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SEC_REASON WHERE CODE = 98")),
            QStringLiteral("0"));
  EXPECT_TRUE(
      Logged(QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue.")));
}

TEST_F(LibraryConnectionTest, AnApostropheInTheUserIdStaysInsideItsLiteral) {
  // The user id holds an apostrophe. The person row is inserted with it doubled, and the connect
  // must run without SQL errors to read the email back.
  Start(Engine::SqlServer, [](dmsim::SessionConfig& c) { c.Libraries[0].UserId = QStringLiteral("O'NEIL"); });
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID, EMAIL_ADDRESS) VALUES (90, "
                             "'O''NEIL', 'o''neil@example.com')"));
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ExpectNoSqlErrors(0);
  EXPECT_EQ(state.Library.UserEmailAddress, QStringLiteral("o'neil@example.com"));
}

TEST_F(LibraryConnectionTest, LibraryMenuCarriesTheCheckMarkOfTheConnectedLibrary) {
  Start(Engine::SqlServer);
  // The library menu entries carry the libraries' names, and the check mark goes to the entry
  // whose text matches the library connected.
  ui.texts[QStringLiteral("MNLibList(0)")] = kMain;
  ui.texts[QStringLiteral("MNLibList(1)")] = kOther;
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  EXPECT_FALSE(ui.MenuChecked(QStringLiteral("MNLibList(0)")));
  EXPECT_TRUE(ui.MenuChecked(QStringLiteral("MNLibList(1)")));
}

TEST_F(LibraryConnectionTest, SelectLibraryAsksOnlyWhenThereIsAChoice) {
  Start(Engine::SqlServer);
  // A chooser that returns an empty name counts as cancelling: an information box says so, and
  // SelectLibrary returns false.
  sim->Session()->LibraryChooser = [](const QStringList&) { return QString(); };
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_FALSE(SelectLibrary(state));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Selection canceled"));
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Information);

  // This chooser picks the second name offered, so SelectLibrary connects kOther.
  sim->Session()->LibraryChooser = [](const QStringList& names) { return names.value(1); };
  EXPECT_TRUE(SelectLibrary(state));
  EXPECT_EQ(state.Session.LibraryObject->Name(), kOther);
}

TEST_F(LibraryConnectionTest, SelectLibraryWithOneLibraryConnectsNothing) {
  // With a single library there is no choice, so SelectLibrary returns true without asking,
  // connecting or sending any statement.
  StartSession({{kMain, Engine::SqlServer}});
  const size_t mark = StatementMark();
  EXPECT_TRUE(SelectLibrary(state));
  EXPECT_FALSE(state.Session.LibraryObject);
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
}

}  // namespace
