/*
 * Sets up the TREL_SETTINGS table in the connected library. SetupSettingsTable checks the session
 * and returns early when the state already marks the table present; otherwise it runs
 * BuildAndRegister between a busy pointer and a restored status line. BuildAndRegister looks for
 * the table again and stops at a table with another's columns. It keeps a table that holds rows or
 * cannot be counted, and drops an empty one. It then creates the table with grants and, outside
 * Oracle, an index, verifies it, and writes one DOCSTABLE row and one DOCSCOLUMN row per kColumns
 * entry. Only full success sets the state flag and the library cache entry.
 */
#include "common/library/SettingsTable.h"

#include <QStringList>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/DataDictionary.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/OwnTables.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// One data-dictionary row for a column of the table, handed to InsertDocsColumnStatement as it
// stands; the date and number entries carry a length of 0.
struct SettingsColumn {
  const char* Name;
  const char* Prompt;
  int CmsType;
  int Length;
};

// In creation order; the data dictionary rows follow the same order.
const SettingsColumn kColumns[] = {
    {"BOOLEAN_VAL", "Boolean Value", 0, 1}, {"CHAR_VAL", "Character Value", 0, 1024},
    {"DATE_VAL", "Date Value", 2, 0},       {"INT_VAL", "Integer Value", 4, 0},
    {"KEY_TYPE", "Key Type", 4, 0},         {"MASTER_KEY", "Master Key", 0, 64},
    {"SECTION_KEY", "Section Key", 0, 64},  {"SUB_KEY", "Sub Key", 0, 64},
};

// Oracle drops the table unconditionally. The systable engine and every other engine wrap the drop
// in an existence test, so it runs only when the table is found. The owner goes through FixSQLText
// before it enters the object_id literal, and the lines are joined with kCrLf.
QString DropStatement(int engine, const QString& owner) {
  if (dm::IsOracleVendor(engine)) return QStringLiteral("Drop Table [OWNER].TREL_SETTINGS");
  if (engine == dm::kVendorSystable)
    return QStringList{QStringLiteral("if (select count(*) from systable "),
                       QStringLiteral("where Table_Name = 'TREL_SETTINGS') > 0 "),
                       QStringLiteral("drop table [OWNER].TREL_SETTINGS")}
        .join(kCrLf);
  return QStringList{QStringLiteral("if exists "), QStringLiteral("(select * from sysobjects "),
                     QStringLiteral("where id = object_id('%1.TREL_SETTINGS') ").arg(FixSQLText(owner)),
                     QStringLiteral("and sysstat & 0xf = 3) "),
                     QStringLiteral("drop table [OWNER].TREL_SETTINGS")}
      .join(kCrLf);
}

// Two dialects of the same eight nullable columns, in kColumns order: VARCHAR2/NUMBER/DATE on
// Oracle, VARCHAR/INT/DATETIME elsewhere. SettingsTableShape parses this same text, so a change
// here also changes which existing tables count as the program's.
QString CreateStatement(int engine) {
  if (dm::IsOracleVendor(engine))
    return QStringLiteral(
        "CREATE TABLE [OWNER].TREL_SETTINGS (BOOLEAN_VAL VARCHAR2(1) NULL , CHAR_VAL VARCHAR2(1024) NULL , "
        "DATE_VAL DATE NULL , INT_VAL NUMBER NULL , KEY_TYPE NUMBER NULL , MASTER_KEY VARCHAR2(64) NULL , "
        "SECTION_KEY VARCHAR2(64) NULL , SUB_KEY VARCHAR2(64) NULL) ");
  return QStringList{QStringLiteral("CREATE TABLE [OWNER].TREL_SETTINGS "),
                     QStringLiteral("(BOOLEAN_VAL VARCHAR(1) NULL , "),
                     QStringLiteral("CHAR_VAL VARCHAR(1024) NULL , "),
                     QStringLiteral("DATE_VAL DATETIME NULL , "),
                     QStringLiteral("INT_VAL INT NULL , "),
                     QStringLiteral("KEY_TYPE INT NULL , "),
                     QStringLiteral("MASTER_KEY VARCHAR(64) NULL , "),
                     QStringLiteral("SECTION_KEY VARCHAR(64) NULL , "),
                     QStringLiteral("SUB_KEY VARCHAR(64) NULL) ")}
      .join(kCrLf);
}

// On Oracle the owner is upper-cased to match the catalog's form of unquoted names; elsewhere
// sysobjects is asked about owner.TREL_SETTINGS with the same sysstat test that DropStatement
// uses.
QString VerifyStatement(const SharedState& state) {
  if (IsOracle(state))
    return QStringLiteral(
               "SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME = 'TREL_SETTINGS' AND OWNER = '%1'")
        .arg(FixSQLText(state.Library.OwnerName.toUpper()));
  return QStringList{
      QStringLiteral("select count(*) from sysobjects "),
      QStringLiteral("where id = object_id('%1.TREL_SETTINGS') ").arg(FixSQLText(state.Library.OwnerName)),
      QStringLiteral("and sysstat & 0xf = 3 ")}
      .join(kCrLf);
}

// A table that holds rows (or whose rows cannot be counted) is the library's settings: keep it.
bool ExistingTableMustStay(SharedState& state) {
  RunSQL(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].TREL_SETTINGS"));
  // A failed count also keeps the table: with no number to go on, a drop could lose rows.
  const bool keep = SqlFailed(state) || SqlNumber(state) > 0;
  ReleaseSqlResults(state);
  return keep;
}

// Runs the CREATE, grants the four row rights to both DOCS_USERS and DOCSUSER, then adds the
// three-key index on engines other than Oracle. None of these results is checked here;
// VerifyTable, run afterwards, decides whether creation worked.
void CreateTable(SharedState& state) {
  const int engine = state.Library.DatabaseEngine;
  ShowStatusWithDash(state, QStringLiteral("Creating new table TREL_SETTINGS"));
  RunAndRelease(state, CreateStatement(engine));
  for (const char* grantee : {"DOCS_USERS", "DOCSUSER"})
    RunAndRelease(state, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON [OWNER].TREL_SETTINGS TO ") +
                             QLatin1String(grantee));
  if (!dm::IsOracleVendor(engine))
    RunAndRelease(
        state,
        QStringLiteral(
            "CREATE INDEX TREL_SETTINGS_INDEX ON [OWNER].TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY)"));
}

// False when the table is missing and the user does not want the dictionary written anyway.
bool VerifyTable(SharedState& state, const QString& library) {
  ShowStatusWithDash(state, QStringLiteral("Verifying existence of table TREL_SETTINGS"));
  // A count above zero means the catalog lists the table. Zero or a failed query leads to the log
  // entry and the question.
  if (RunForNumber(state, VerifyStatement(state)) > 0) return true;
  WriteLog(state, QStringLiteral(
                      "Error: Unable to create TREL_SETTINGS  table - verify that you are connected to the "
                      "%1 database as %2")
                      .arg(library, state.Library.OwnerName));
  const QString question =
      QStringLiteral(
          "Error: Unable to create TREL_SETTINGS table - check logfile %1 for errors.\r\n"
          "Continue updating the data dictionary?")
          .arg(state.Program.CurrentLogFile);
  // Only a Yes lets the dictionary rows be written for a table that cannot be seen; any other
  // answer stops the set-up.
  return ShowMessage(state, question, BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
}

// Reports the key failure and closes the log section, returning false so that callers can return
// its result directly.
bool StopOnKeyFailure(SharedState& state) {
  ReportKeyFailure(state);
  LogDashLine(state);
  return false;
}

bool RegisterTable(SharedState& state) {
  ShowStatusWithDash(state, QStringLiteral("Updating DOCSTABLE for TREL_SETTINGS"));
  // A zero key from NextSystemKey counts as failure and stops before any DOCSTABLE row is deleted.
  const int key = NextSystemKey(state);
  if (key == 0) return StopOnKeyFailure(state);
  // The delete comes first, so a rerun leaves a single DOCSTABLE row for the table.
  RunAndRelease(state, QStringLiteral("DELETE FROM [OWNER].DOCSTABLE WHERE TABLE_NAME = 'TREL_SETTINGS'"));
  // AppTitle, " created " and today's date as MM-dd-yyyy, cut to 60 characters. A 50-character
  // title plus the 9 characters of " created " leaves room for just 1 character of the date.
  const QString description = (state.Program.AppTitle + QStringLiteral(" created ") +
                               state.Now().date().toString(QStringLiteral("MM-dd-yyyy")))
                                  .left(60);
  RunAndRelease(
      state,
      QStringLiteral(
          "INSERT INTO [OWNER].DOCSTABLE (SYSTEM_ID, TABLE_NAME, TBL_DESCRIPTION, USER_MODIFIABLE, VALIDATION_TABLE, IMPORT_INTO) "
          "VALUES(%1, 'TREL_SETTINGS', '%2', 'Y', 'N', 'N')")
          .arg(FormatWhole(key), FixSQLText(description)));
  return true;
}

bool RegisterColumns(SharedState& state) {
  ShowStatusWithDash(state, QStringLiteral("Updating DOCSCOLUMN for TREL_SETTINGS"));
  // All old column rows go first, so a rerun replaces them instead of doubling them. A key failure
  // midway leaves only the columns inserted so far.
  RunAndRelease(state, QStringLiteral("DELETE FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'TREL_SETTINGS'"));
  for (const SettingsColumn& column : kColumns) {
    // Each column takes its own system key, in kColumns order.
    const int key = NextSystemKey(state);
    if (key == 0) return StopOnKeyFailure(state);
    RunAndRelease(state,
                  InsertDocsColumnStatement({kSettingsTable, QLatin1String(column.Name),
                                             QLatin1String(column.Prompt), column.CmsType, column.Length},
                                            key, state.Library.OwnerName));
  }
  return true;
}

// Steps 6 to 12 of the set-up; the caller restores the status line whatever happens here.
bool BuildAndRegister(SharedState& state, const QString& library) {
  // The presence flag may be stale or come from a probe that failed, so the table is looked for
  // again: rows already in it are the library's rules and must not be dropped.
  bool create = true;
  // A found table leads to three cases. Another's columns stop the set-up with nothing changed;
  // rows, or a table that cannot be counted, keep it and skip creation; an empty table is dropped
  // and made again.
  if (CheckForTable(state, kSettingsTable)) {
    if (SettingsTableMadeByAnother(state)) return false;
    if (ExistingTableMustStay(state)) {
      ShowStatusWithDash(state, QStringLiteral("TREL_SETTINGS table already exists in library ") + library);
      create = false;
    } else {
      ShowStatusWithDash(state, QStringLiteral("Dropping existing table TREL_SETTINGS"));
      RunAndRelease(state, DropStatement(state.Library.DatabaseEngine, state.Library.OwnerName));
    }
  }
  if (create) CreateTable(state);
  // Verification and both registrations also run for a table that was kept, so its dictionary rows
  // are rewritten as well.
  if (!VerifyTable(state, library)) return false;
  if (!RegisterTable(state) || !RegisterColumns(state)) return false;

  ShowStatus(state, QStringLiteral("TREL_SETTINGS Setup complete for %1 - Check %2 for any errors.")
                        .arg(library, state.Program.CurrentLogFile));
  // The flag and the cache are set only after every step has succeeded; the cache's maker entry is
  // cleared because the table now counts as the program's.
  state.Library.SettingsTableExists = true;
  if (LibraryCacheEntry* entry = CacheEntryNamed(state, library)) {
    (*entry)[cache::SettingsTable] = FlagText(true);
    (*entry)[cache::SettingsTableMaker].clear();
  }
  return true;
}

}  // namespace

// The shape is read from the CREATE text itself, so it follows any change to CreateStatement.
OwnTableShape SettingsTableShape(int engine) {
  return ShapeOfCreate(CreateStatement(engine));
}

// Any probe result other than Other (missing, the program's or unknown) answers false. Only a
// table found with different columns is logged, with those columns, and answers true.
bool SettingsTableMadeByAnother(SharedState& state) {
  QStringList columns;
  if (ProbeTableMaker(state, SettingsTableShape(state.Library.DatabaseEngine), &columns) != TableMaker::Other)
    return false;
  LogWithDash(state, OtherTableText(ConnectedLibraryName(state), kSettingsTable, columns,
                                    QStringLiteral("set-up makes none of its own in its place"),
                                    QStringLiteral("the library keeps no rules or settings of Ambrellis")));
  return true;
}

bool SetupSettingsTable(SharedState& state) {
  // A missing library object or an unknown engine returns false before anything is shown. A state
  // that already marks the table present returns true without touching the database.
  if (LibraryObjectMissing(state)) return false;
  const QString library = state.Session.LibraryObject->Name();
  if (EngineUnknown(state)) return false;
  if (state.Library.SettingsTableExists) {
    ShowStatusWithDash(state, QStringLiteral("TREL_SETTINGS table already exists in library ") + library);
    return true;
  }

  // The status text is saved before BuildAndRegister and restored after it, whatever it returns,
  // with the busy pointer on only in between. A state without a UI skips both.
  const QString statusBefore = state.Ui ? state.Ui->StatusText() : QString();
  if (state.Ui) state.Ui->SetBusyPointer(true);
  LogDashLine(state);
  ShowStatusWithDash(state, QStringLiteral("Preparing to setup table TREL_SETTINGS in library ") + library);
  const bool result = BuildAndRegister(state, library);
  LogDashLine(state);
  if (state.Ui) {
    state.Ui->SetBusyPointer(false);
    state.Ui->SetStatusText(statusBefore);
  }
  return result;
}

}  // namespace amb
