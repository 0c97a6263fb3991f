/*
 * Connects the library's SQL object and works out the engine dialect. It also reads SQL Server's
 * version figures. Each figure is read from the library's cache entry when that entry holds it;
 * otherwise it is asked of the database once and stored in the entry, so later connects skip the
 * query. SetUpSqlObject fills the engine code, owner, registry comparison, operators and engine
 * name. DetectDatabaseVersions adds the product version and the compatibility level.
 */
#include "common/sql/SqlObjectSetup.h"

#include "common/Log.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// Compared with upper-cased row text, so it must stay in upper case; its length is also what is
// cut off to leave the version text.
const QString kVersionPrefix = QStringLiteral("MICROSOFT SQL SERVER ");

// The old object is released before the new one is made. False when there is no Dm or it yields no
// object. The token is the FusionApp's when that app is set, else the session's. The engine code
// comes from the object's vendor code.
bool CreateBoundSqlObject(SharedState& state, const QString& library) {
  state.Session.SQLObject.reset();
  state.Session.SQLObject = state.Session.Dm ? state.Session.Dm->CreateSqlObject() : nullptr;
  if (!IsSet(state.Session.SQLObject)) return false;
  state.Session.SQLObject->SetToken(IsSet(state.Session.FusionApp) ? state.Session.FusionApp->SecurityToken()
                                                                   : state.Session.SessionToken);
  state.Session.SQLObject->SetLibrary(library);
  state.Library.DatabaseEngine = state.Session.SQLObject->VendorCode();
  return true;
}

// Only called when the object reports no vendor; the library name is escaped with FixSQLText
// before it goes into the literal.
void IdentifyEngineBySql(SharedState& state, const QString& library) {
  LogWithDash(state, QStringLiteral("Identifying database engine using SQL"));
  state.Library.DatabaseEngine = ValAsInt(RunForValue(
      state, QStringLiteral("SELECT DATABASE_ENGINE FROM [OWNER].REMOTE_LIBRARIES WHERE LIBRARY_NAME = '%1'")
                 .arg(FixSQLText(library))));
}

// Oracle gets " = " without a query. Elsewhere a type holding VARCHAR gives " = " ("nvarchar"
// upper-cases to "NVARCHAR"), any other type gives " LIKE ", and an empty type also gives " LIKE
// ". The choice is cached in the entry.
void IdentifyRegistryComparison(SharedState& state, LibraryCacheEntry& entry) {
  if (entry[cache::RegistryDataCompare].isEmpty()) {
    QString compare = QStringLiteral(" = ");
    if (!IsOracle(state)) {
      LogWithDash(state,
                  QStringLiteral("Identifying data column type of REGISTRY table from INFORMATION_SCHEMA"));
      const QString type =
          RunForValue(state, QStringLiteral("SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS "
                                            "WHERE TABLE_NAME = 'REGISTRY' AND COLUMN_NAME = 'DATA'"));
      if (Trim(type).isEmpty()) {
        compare = QStringLiteral(" LIKE ");
        LogWithDash(state, QStringLiteral(
                               "Unable to determine DataType from information schema.  Defaulting to LIKE"));
      } else {
        compare = type.toUpper().contains(QLatin1String("VARCHAR")) ? QStringLiteral(" = ")
                                                                    : QStringLiteral(" LIKE ");
        WriteLog(state, DashLine());
        LogWithDash(state, QStringLiteral("Data column of registry table is of type '%1'").arg(type));
      }
    }
    entry[cache::RegistryDataCompare] = compare;
  }
  state.Library.RegistryDataCompare = entry[cache::RegistryDataCompare];
}

// The release year of the library's SQL Server, from the cached version text or asked once.
int SqlServerYear(SharedState& state, LibraryCacheEntry& entry) {
  if (!entry[cache::SqlServerVersion].isEmpty())
    return ParseSqlServerRelease(entry[cache::SqlServerVersion]).Year;
  RunSQL(state, QStringLiteral("set dateformat mdy"));
  ReleaseSqlResults(state);
  RunSQL(state, QStringLiteral("SELECT @@VERSION"));
  QString row;
  // do-while, so the current row is read before stepping; the scan stops at the first row that
  // starts with the prefix.
  do {
    const QString value = Trim(SqlValue(state)).toUpper();
    if (value.startsWith(kVersionPrefix)) {
      row = value;
      break;
    }
  } while (SqlNextRow(state) != 0);
  ReleaseSqlResults(state);
  if (row.isEmpty()) return 0;  // asked again on the next connect

  // For "MICROSOFT SQL SERVER 2012 - 11.0.2100.60 (X64) ...", the text becomes "2012 -
  // 11.0.2100.60 (X64)", cut just after the first ")". When cached with the major appended, the
  // first " - " still follows the year, so a later parse reads the same year.
  QString text = Trim(row.mid(kVersionPrefix.size()));
  const int bracket = text.indexOf(u')');
  if (bracket >= 0) text = text.left(bracket + 1);
  const SqlServerRelease release = ParseSqlServerRelease(text);
  text += QStringLiteral(" - ") + QString::number(release.Major, 'f', 2);
  LogWithDash(state, QStringLiteral("Microsoft SQL Server ") + text);
  entry[cache::SqlServerVersion] = text;
  return release.Year;
}

// Oracle takes "(+) =" and "||" with "NEXT" in double quotes. Others take "=*" and "+" with
// "[NEXT]". Sybase is named by vendor code; any other engine is "MSSQL", with the year only when
// it is non-zero.
void ApplyDialect(SharedState& state, int year) {
  if (IsOracle(state)) {
    state.Library.SqlOperators = {QStringLiteral(" (+) = "), QStringLiteral(" || ")};
    state.Library.NextColumnName = QStringLiteral("\"NEXT\"");
    state.Library.DatabaseEngineName = QStringLiteral("Oracle");
    return;
  }
  state.Library.SqlOperators = {QStringLiteral(" =* "), QStringLiteral(" + ")};
  state.Library.NextColumnName = QStringLiteral("[NEXT]");
  if (state.Library.DatabaseEngine == dm::kVendorSybase)
    state.Library.DatabaseEngineName = QStringLiteral("Sybase");
  else
    state.Library.DatabaseEngineName =
        year != 0 ? QStringLiteral("MSSQL ") + FormatWhole(year) : QStringLiteral("MSSQL");
}

}  // namespace

// "2012 - 11.0.2100.60 (X64)": the dash is at 4, the year is read from "2012" and the major from
// index 7 on.
SqlServerRelease ParseSqlServerRelease(const QString& versionText) {
  SqlServerRelease release;
  const int dash = versionText.indexOf(QLatin1String(" - "));
  // Without " - " the major number is read from the third character on, as the text is laid out.
  const int majorFrom = dash >= 0 ? dash + 3 : 2;
  if (dash >= 0) release.Year = ValAsInt(versionText.left(dash));
  release.Major = ValAsInt(versionText.mid(majorFrom));
  return release;
}

// Two rounds, each making a fresh object. A round ends true on Oracle (year 0, no version query)
// or on any known engine. An engine still unknown after IdentifyEngineBySql starts the second
// round, and after that the result is false with `failure` left empty.
bool SetUpSqlObject(SharedState& state, LibraryCacheEntry& entry, const QString& library, QString* failure) {
  failure->clear();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (!CreateBoundSqlObject(state, library)) {
      *failure = QStringLiteral("Error: Unable to set PCDClient.PCDSQL object - cannot continue running ") +
                 kProductName;
      return false;
    }
    if (!entry[cache::Owner].isEmpty()) state.Library.OwnerName = entry[cache::Owner];
    if (state.Library.DatabaseEngine == dm::kVendorNone) IdentifyEngineBySql(state, library);
    // The engine and owner are logged only while the entry is not yet marked connected.
    if (entry[cache::Connected].isEmpty()) {
      LogWithDash(
          state, QStringLiteral("SQL Database_Engine value is ") + FormatWhole(state.Library.DatabaseEngine));
      LogWithDash(state, QStringLiteral("SQL Database Owner is '%1'").arg(state.Library.OwnerName));
    }
    IdentifyRegistryComparison(state, entry);
    // Only a non-empty owner is written back, so an empty one never replaces a cached owner.
    if (!state.Library.OwnerName.isEmpty()) entry[cache::Owner] = state.Library.OwnerName;

    if (IsOracle(state)) {
      ApplyDialect(state, 0);
      return true;
    }
    if (state.Library.DatabaseEngine != dm::kVendorNone) {
      ApplyDialect(state, SqlServerYear(state, entry));
      return true;
    }
    if (attempt == 1) LogWithDash(state, QStringLiteral("SQL object not set on first attempt - retrying"));
  }
  return false;
}

// The compatibility level takes two lookups: the library's database name from REMOTE_LIBRARIES,
// then that database's level in sys.databases. An empty answer leaves the entry empty, so it is
// asked again next time.
void DetectDatabaseVersions(SharedState& state, LibraryCacheEntry& entry, const QString& library) {
  if (entry[cache::DatabaseVersion].isEmpty()) {
    const QString version = RunForValue(state, QStringLiteral("select serverproperty('ProductVersion')"));
    LogWithDash(state, QStringLiteral("Database Version is ") + version);
    entry[cache::DatabaseVersion] = version;
  }
  state.Library.DatabaseVersion = entry[cache::DatabaseVersion];

  if (entry[cache::CompatibilityLevel].isEmpty()) {
    const QString database = RunForValue(
        state, QStringLiteral("SELECT DATABASE_NAME FROM [OWNER].REMOTE_LIBRARIES WHERE LIBRARY_NAME = '%1'")
                   .arg(FixSQLText(library)));
    const QString level =
        RunForValue(state, QStringLiteral("SELECT compatibility_level FROM sys.databases WHERE name = '%1'")
                               .arg(FixSQLText(database)));
    LogWithDash(state, QStringLiteral("Database Compatibility Level is ") + level);
    entry[cache::CompatibilityLevel] = level;
  }
  state.Library.DatabaseCompatibilityLevel = entry[cache::CompatibilityLevel];
}

}  // namespace amb
