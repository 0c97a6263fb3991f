// The statements the system's SQL runner hands to the SQL object (owner filled in, the parallelism
// hint appended to plain SELECTs on SQL Server), run in each engine mode on a seeded library, with
// the results the engines give.
#include <QStringList>
#include <QThread>
#include <string>

#include "SimFixture.h"
#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim::test {
namespace {

// An Error value that asks only whether the statement failed. The test then skips the error-number
// comparison but still checks the text prefix, the row count and any ErrorText.
constexpr int kAnyError = -1;
// A RowsAffected value that turns the affected-rows check off. It must differ from every expected
// count, and -1 itself is expected by cases such as DateFormat, CreateSettings and Grant.
constexpr int kNotChecked = -99;

// One row of the table. The test runs the setup statements, each required to succeed, then the
// statement, and checks the error, affected rows and rows, then runs the check query. Fields are
// filled by position, so a case lists fields only up to the last one it checks. That is why some
// cases spell out nullptr for Rows, Check and CheckRows in order to reach ErrorText.
struct StatementCase {
  // Also used as the parameterised test's name and by PrintTo, so it must be unique and consist of
  // characters that test names allow.
  const char* Name;
  // Picks the library: ORALIB for Oracle, MAINLIB for SQL Server.
  Engine Db;
  // Run in order, and each must succeed. The pointers must outlive the run, which is why the
  // generated lock statements are held at namespace scope.
  std::vector<const char*> Setup;
  // Read as UTF-8, so escapes beyond ASCII in the literals reach the engine as characters.
  const char* Statement;
  int Error = 0;  // 0 success, kAnyError, or the error number
  // Defaults to not checked, so cases that only read rows need not list a count.
  int RowsAffected = kNotChecked;
  // nullptr skips the comparison, while "" expects an empty join. An empty join comes from zero
  // rows, but also from one row holding a single empty value, so "" does not tell those two apart.
  const char* Rows = nullptr;   // values joined by '|', rows by ';'
  // Runs after the statement whether or not it failed, and must succeed itself. The refusal cases
  // use it to show that a failed statement left the tables unchanged, as TwoStatements does with
  // its count of 5 people.
  const char* Check = nullptr;  // a query run afterwards
  // Compared with the check query's joined rows in the same '|' and ';' form as Rows.
  const char* CheckRows = nullptr;
  // Looked at only when the statement fails, and matched as a substring, so a case names just the
  // part that identifies the engine's message.
  const char* ErrorText = nullptr;  // what the error text holds, when it is checked
};

// The CRLF breaks and loose spacing are kept in the text the engine must accept. The three key
// columns are 64 wide, which SettingsValueTooLong exceeds with its sub-key. CHAR_VAL is 1024 wide
// and RuleSlices reads it in slices of 254 starting at 1, 255 and 509.
const char* const kSettingsSqlServer =
    "CREATE TABLE DOCSADM.TREL_SETTINGS \r\n(BOOLEAN_VAL VARCHAR(1) NULL , \r\nCHAR_VAL VARCHAR(1024) NULL , "
    "\r\n"
    "DATE_VAL DATETIME NULL , \r\nINT_VAL INT NULL , \r\nKEY_TYPE INT NULL , \r\nMASTER_KEY VARCHAR(64) NULL "
    ", \r\n"
    "SECTION_KEY VARCHAR(64) NULL , \r\nSUB_KEY VARCHAR(64) NULL) ";
// The same table in Oracle's types. CreateSettingsOracleTypesOnSqlServer also runs it on SQL
// Server and expects the foreign-dialect error.
const char* const kSettingsOracle =
    "CREATE TABLE DOCSADM.TREL_SETTINGS (BOOLEAN_VAL VARCHAR2(1) NULL , CHAR_VAL VARCHAR2(1024) NULL , "
    "DATE_VAL DATE NULL , "
    "INT_VAL NUMBER NULL , KEY_TYPE NUMBER NULL , MASTER_KEY VARCHAR2(64) NULL , SECTION_KEY VARCHAR2(64) "
    "NULL , "
    "SUB_KEY VARCHAR2(64) NULL) ";
// The queue table in SQL Server's form, with mixed-case type names and CRLF breaks. LOCKED_BY is
// 32 wide, which the LockedByTooLong cases exceed with a longer machine name.
const char* const kQueueSqlServer =
    "CREATE TABLE DOCSADM.NEEDS_FOLDERING \r\n(LOCKED_BY Varchar(32) NULL, \r\nTABLE_NAME Varchar(32) NULL, "
    "\r\n"
    "MACHINE_NAME Varchar(32) NULL, \r\nSID Int NULL, \r\nPARENT Int NULL, \r\nLIBRARY Int NULL, "
    "\r\nPARENT_LIBRARY Int NULL, \r\n"
    "RETRY_COUNT Int NULL, \r\nSTATUS Int NULL, \r\nDOCSTATUS Int NULL,  \r\nLOCK_TIME DATETIME NULL) \r\n";
// Oracle's form of the queue, with the same columns in the same order, so kQueueRows fills either
// one.
const char* const kQueueOracle =
    "CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY Varchar2(32) NULL, TABLE_NAME Varchar2(32) NULL, "
    "MACHINE_NAME Varchar2(32) NULL, SID Number NULL, PARENT Number NULL, LIBRARY Number NULL, "
    "PARENT_LIBRARY Number NULL, "
    "RETRY_COUNT Number NULL, STATUS Number NULL, DOCSTATUS Number NULL, LOCK_TIME Date NULL)";

// Profiles 1, 2, 3, 5 fileable (status 0), 4 transferred (status 4), 7 checked out (status 3).
const char* const kProfiles =
    "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, STATUS, ITEM_TYPE, APPLICATION) "
    "SELECT 900 + n, n, 'Document', CASE n WHEN 4 THEN 4 WHEN 7 THEN 3 ELSE 0 END, 'D', 1 "
    "FROM (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 7)";
// CUSTOM1 (a text column) of profile 1 holds a number written as text; of profile 2, text.
const char* const kCustomNumberText = "UPDATE DOCSADM.PROFILE SET CUSTOM1 = '010' WHERE DOCNUMBER = 1";
// 'ABC' is the value that makes comparisons of CUSTOM1 with a number fail, while '010' converts to
// 10. Cases use one or both to show the conversion works row by row.
const char* const kCustomText = "UPDATE DOCSADM.PROFILE SET CUSTOM1 = 'ABC' WHERE DOCNUMBER = 2";
// Queue: 1 and 2 free, 3 held by another workstation, 4 transferred, 5 a folder item, 7 not fileable.
const char* const kQueueRows =
    "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) "
    "SELECT 1, 'PROFILE', 0, '', 1 UNION ALL SELECT 2, 'PROFILE', NULL, NULL, 0 UNION ALL SELECT 3, "
    "'PROFILE', 0, 'OTHERPC', 0 "
    "UNION ALL SELECT 4, 'PROFILE', 0, '', 0 UNION ALL SELECT 5, 'FOLDER_ITEM', 0, '', 0 UNION ALL SELECT 7, "
    "'PROFILE', 0, '', 0";

// A queued row can be locked when its status is 0 or NULL, it is free or already this
// workstation's, and its profile is fileable. On the seeded rows, SIDs 1 and 2 pass. SID 3 is held
// by OTHERPC, 4's profile has status 4, 5 is a FOLDER_ITEM and 7's profile has status 3, so
// BatchLock expects "1;2". On Oracle the '' test never matches, but IS NULL still catches the
// empty LOCKED_BY.
const char* const kLockCondition =
    "(STATUS = 0 OR STATUS IS NULL) AND (LOCKED_BY = '' OR LOCKED_BY IS NULL OR LOCKED_BY = 'WS1') "
    "AND (TABLE_NAME = 'PROFILE' AND SID IN (SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE STATUS = 0))";
// The same rows, the profile found by a sub-query correlated with the queued row.
const char* const kLockConditionCorrelated =
    "(STATUS = 0 OR STATUS IS NULL) AND (LOCKED_BY = '' OR LOCKED_BY IS NULL OR LOCKED_BY = 'WS1') "
    "AND (TABLE_NAME = 'PROFILE' AND EXISTS (SELECT 1 FROM DOCSADM.PROFILE P WHERE P.DOCNUMBER = NEEDS_FOLDERING.SID AND P.STATUS = 0))";

// Builds SQL Server's batch lock in one of two forms. By default it joins the inner TOP query on
// SID, so every queued row sharing a chosen SID is locked. With conditionRepeated it locks rows
// whose SID is in the inner query and which meet the condition again. On BatchLockSharedSid's
// setup the join form locks both SID 1 rows (2 affected); the repeated form skips the FOLDER_ITEM
// duplicate (1 affected).
QString LockSqlServer(int batch, bool conditionRepeated = false, const char* condition = kLockCondition) {
  // The order puts the fewest retries first, then TABLE_NAME, then SID. With batch 1 on the seeded
  // rows, SID 2 (retry 0) is taken before SID 1 (retry 1), which is why BatchLockSizeOne locks
  // "2".
  const QString inner = QStringLiteral(
                            "SELECT TOP %1 SID FROM DOCSADM.NEEDS_FOLDERING WHERE %2 ORDER BY RETRY_COUNT "
                            "ASC, TABLE_NAME, SID ASC")
                            .arg(QString::number(batch), QLatin1String(condition));
  // The lock marks each row with status -1 and WS1. kMine finds the locked rows by exactly these
  // two values.
  const QString head = QStringLiteral(
      "UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, LOCKED_BY = 'WS1', LOCK_TIME = GETDATE()");
  // The condition is substituted a second time, outside the inner query, so rows that merely share
  // a SID must pass it on their own.
  if (conditionRepeated)
    return head + QStringLiteral(" WHERE SID IN (%1) AND %2").arg(inner, QLatin1String(condition));
  // The inner query gets the alias T1, so the WHERE can match the target's full name against
  // T1.SID.
  return head + QStringLiteral(" FROM (%1) AS T1 WHERE DOCSADM.NEEDS_FOLDERING.SID = T1.SID").arg(inner);
}

// Oracle's lock filters and caps in one WHERE: ROWNUM <= batch allows at most that many rows
// meeting the condition. There is no ORDER BY, so BatchLockOracleSizeOne checks only that one row
// was affected, not which one.
QString LockOracle(int batch, const char* condition = kLockCondition) {
  // CURRENT_TIMESTAMP takes the place of SQL Server's GETDATE() for LOCK_TIME.
  return QStringLiteral(
             "UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, LOCKED_BY = 'WS1', "
             "LOCK_TIME = CURRENT_TIMESTAMP WHERE %1 AND ROWNUM <= %2")
      .arg(QLatin1String(condition), QString::number(batch));
}

// Kept alive for the whole run: the cases point into them.
const QByteArray kLockSs10 = LockSqlServer(10).toUtf8();
// Batch size 1 in the join form. It is used both by BatchLockSizeOne and by BatchLockSharedSid,
// where the join reaches a second row with the same SID.
const QByteArray kLockSs1 = LockSqlServer(1).toUtf8();
// The repeated-condition form at batch 1, compared with the join form on the same setup in
// BatchLockConditionRepeated.
const QByteArray kLockSsRepeated = LockSqlServer(1, true).toUtf8();
// Also used as a setup step by BatchReadPageOracle and EndOfBatchRelease, so those cases start
// with SIDs 1 and 2 locked by WS1.
const QByteArray kLockOra10 = LockOracle(10).toUtf8();
// Batch 1 on Oracle, with no order, so its case checks only the count.
const QByteArray kLockOra1 = LockOracle(1).toUtf8();
// The batch joined on SID, the condition repeated.
const QByteArray kLockSsCorrelated = (LockSqlServer(10, false, kLockConditionCorrelated) +
                                      QStringLiteral(" AND ") + QLatin1String(kLockConditionCorrelated))
                                         .toUtf8();
// Oracle's lock with the correlated condition. It selects the same rows, 1 and 2, on the seeded
// queue. The SQL Server counterpart is checked in BatchLockCorrelated, whose setup adds an OTHERPC
// duplicate of SID 1 and a second SID 2 row. The join plus repeated condition locks the first SID
// 1 row and both SID 2 rows, so 3 rows are affected and kMine reads "1;2;2".
const QByteArray kLockOraCorrelated = LockOracle(10, kLockConditionCorrelated).toUtf8();

// Lists what WS1 holds, by SID. A SID appears once per locked row, so shared SIDs show up repeated
// in the expected rows.
const char* const kMine =
    "SELECT SID FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY = 'WS1' AND STATUS = -1 ORDER BY SID";
// A second queue row for SID 1, a FOLDER_ITEM held by OTHERPC with retry count 5. DuplicateCheck
// finds SID 1 twice ("1|2"). In the lock cases it is a row that shares a SID but fails the
// condition.
const char* const kDuplicateRow =
    "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) VALUES (1, "
    "'FOLDER_ITEM', 0, 'OTHERPC', 5)";

// The folder-creation lock table as set-up makes it, on each engine.
const char* const kFolderLockSqlServer =
    "CREATE TABLE DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY VARCHAR(64) NOT NULL, PARENT INT NOT NULL, "
    "FOLDER_LIBRARY VARCHAR(64) NOT NULL, FOLDER_NAME VARCHAR(255) NOT NULL, LOCKED_BY VARCHAR(32) NULL, "
    "LOCK_TIME DATETIME NULL)";
// Oracle's form. FOLDER_NAME is 512 wide there against 255 on SQL Server, and kFolderLockKey below
// serves both.
const char* const kFolderLockOracle =
    "CREATE TABLE DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY VARCHAR2(64) NOT NULL, PARENT NUMBER NOT NULL, "
    "FOLDER_LIBRARY VARCHAR2(64) NOT NULL, FOLDER_NAME VARCHAR2(512) NOT NULL, LOCKED_BY VARCHAR2(32) NULL, "
    "LOCK_TIME DATE NULL)";
// Unique over all four place columns, so a second row for the same place is refused with
// kErrEngineBase + 19 and the table keeps its two rows.
const char* const kFolderLockKey =
    "CREATE UNIQUE INDEX TREL_FOLDER_LOCK_KEY ON DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, "
    "FOLDER_LIBRARY, FOLDER_NAME)";
// One place held since long ago, one held since now.
const char* const kFolderLocksSqlServer =
    "INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, FOLDER_NAME, "
    "LOCKED_BY, LOCK_TIME) SELECT 'MAINLIB', 7, 'MAINLIB', 'OLD', 'WS9', '2000-01-01 00:00:00' UNION ALL "
    "SELECT 'MAINLIB', 7, 'MAINLIB', 'NEW', 'WS9', GETUTCDATE()";
// Oracle writes the old time with TO_DATE and the new one with SYSDATE. In FolderLockLeftBehind,
// 5.0 / 1440 is five minutes as a fraction of a day. Only OLD is older than that and only it is
// deleted, so NEW remains. The divisor is written as a decimal because SQL Server's integer
// division would make 5 / 1440 zero, just as DivisionServer gives 7/2 as 3.
const char* const kFolderLocksOracle =
    "INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, FOLDER_NAME, LOCKED_BY, "
    "LOCK_TIME) SELECT 'MAINLIB', 7, 'MAINLIB', 'OLD', 'WS9', TO_DATE('2000-01-01', 'YYYY-MM-DD') FROM DUAL "
    "UNION ALL SELECT 'MAINLIB', 7, 'MAINLIB', 'NEW', 'WS9', SYSDATE FROM DUAL";
// Two rows after either engine's setup, and still two after a refused second taker.
const char* const kFolderLockCount = "SELECT COUNT(*) FROM DOCSADM.TREL_FOLDER_LOCK";

// The table of where large folders' next windows start, as set-up makes it, with one folder's row.
const char* const kOrderCheckSqlServer =
    "CREATE TABLE DOCSADM.TREL_ORDER_CHECK (PARENT_LIBRARY VARCHAR(64) NOT NULL, PARENT INT NOT NULL, "
    "START_NAME VARCHAR(255) NULL, PAST_START VARCHAR(1) NULL)";
// Oracle's form. START_NAME is wider than on SQL Server.
const char* const kOrderCheckOracle =
    "CREATE TABLE DOCSADM.TREL_ORDER_CHECK (PARENT_LIBRARY VARCHAR2(64) NOT NULL, PARENT NUMBER NOT NULL, "
    "START_NAME VARCHAR2(512) NULL, PAST_START VARCHAR2(1) NULL)";
// One row per folder, keyed on library and parent. OrderCheckStartKeptOnce has a second insert
// refused while the first row keeps 'Item 0256' and 'N'.
const char* const kOrderCheckKey =
    "CREATE UNIQUE INDEX TREL_ORDER_CHECK_KEY ON DOCSADM.TREL_ORDER_CHECK (PARENT_LIBRARY, PARENT)";
// The one folder row that both order-check cases start from.
const char* const kOrderCheckRow =
    "INSERT INTO DOCSADM.TREL_ORDER_CHECK (PARENT_LIBRARY, PARENT, START_NAME, PAST_START) VALUES ('MAINLIB', "
    "7, 'Item 0256', 'N')";

// Profiles 101 to 103: two names that differ in case and trailing blanks, and one other; 101 was
// last edited long ago, 102 now.
const char* const kNamedProfiles =
    "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, LAST_EDIT_DATE) SELECT 1101, 101, 'Dup', "
    "'2000-01-01 00:00:00' UNION ALL SELECT 1102, 102, 'DUP ', CURRENT_TIMESTAMP UNION ALL SELECT 1103, "
    "103, 'Other', NULL";
// One root object for profile 101 and one for 999, which has no profile. The UPDATE ... FROM cases
// must rename only the first, giving "101|Dup;999|old". Profile 102 has no root object, so its
// name reaches none.
const char* const kRootObjects =
    "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME) SELECT 1, 101, 'old' UNION ALL "
    "SELECT 2, 999, 'old'";
// Workspace item names of entity 9001 in an order that differs from the server's collation order.
const char* const kRegistryNames =
    "INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, ENTITYID, NAME, DATA) SELECT 1, 9001, 'NAME', 'beta' "
    "UNION ALL SELECT 2, 9001, 'NAME', 'Alpha' UNION ALL SELECT 3, 9001, 'NAME', 'Gamma'";

// A count of the profiles numbered in an IN list of the numbers 1 to `count`.
std::string InListQuery(int count) {
  // Builds the IN list from 1 up to count, with ", " before every number but the first. Worked
  // example: InListQuery(3) gives "... IN (1, 2, 3)". With kProfiles, only DOCNUMBERs 1, 2, 3, 4,
  // 5 and 7 exist, so any count of 7 or more counts 6.
  std::string numbers;
  // The separator is chosen by position: n > 1 puts ", " in front, so the list neither starts nor
  // ends with a comma.
  for (int n = 1; n <= count; ++n) numbers += (n > 1 ? ", " : "") + std::to_string(n);
  return "SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER IN (" + numbers + ")";
}
// Held at namespace scope so that c_str() stays valid for every case that points into it.
const std::string kInList1000 = InListQuery(1000);
// One expression over the 1,000 that OracleInListOver1000 expects Oracle to refuse and
// ServerInListOver1000 expects SQL Server to take.
const std::string kInList1001 = InListQuery(1001);

// The table is built once, on the first call, as a function-local static, and returned by
// reference. Its const char* fields point at literals and at the namespace-scope strings above,
// all of which last for the whole run.
const std::vector<StatementCase>& Cases() {
  // Short names for the engine field, so each entry stays compact.
  const Engine SS = Engine::SqlServer;
  const Engine ORA = Engine::Oracle;
  // Static so that the vector, and the pointers inside it, stay in place after Cases() returns for
  // the generator to read.
  static const std::vector<StatementCase> cases = {
      // Table and trigger probes.
      {"ProbeExistingTable",
       SS,
       {},
       "select count(*) from sysobjects \r\nwhere id = object_id('DOCSADM.PROFILE') \r\nand sysstat & "
       "0xf = 3  OPTION (MAXDOP 1)",
       0,
       0,
       "1"},
      {"ProbeMissingTable",
       SS,
       {},
       "select count(*) from sysobjects \r\nwhere id = object_id('DOCSADM.TREL_SETTINGS') \r\nand sysstat & "
       "0xf = 3  OPTION (MAXDOP 1)",
       0,
       0,
       "0"},
      {"ProbeTableAnyCase",
       SS,
       {},
       "select count(*) from sysobjects \r\nwhere id = object_id('docsadm.profile') \r\nand sysstat & "
       "0xf = 3  OPTION (MAXDOP 1)",
       0,
       0,
       "1"},
      {"ProbeSybaseForm",
       SS,
       {},
       "select count(*) from sysobjects \r\nwhere id = object_id('DOCSADM.FOLDER')  OPTION (MAXDOP 1)",
       0,
       0,
       "1"},
      {"ProbeOtherOwner",
       SS,
       {},
       "select count(*) from sysobjects \r\nwhere id = object_id('OTHER.PROFILE') \r\nand sysstat & 0xf = 3  "
       "OPTION (MAXDOP 1)",
       0,
       0,
       "0"},
      {"ProbeDictionary",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.DOCSTABLE WHERE UPPER(TABLE_NAME) = 'PROFILE' OPTION (MAXDOP 1)",
       0,
       0,
       "1"},
      {"ProbeOracleTable",
       ORA,
       {},
       "SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME = 'PROFILE'",
       0,
       0,
       "1"},
      {"ProbeOracleLowerCase",
       ORA,
       {},
       "SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME = 'profile'",
       0,
       0,
       "0"},
      {"ProbeOracleMissing",
       ORA,
       {},
       "SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME = 'TREL_SETTINGS'",
       0,
       0,
       "0"},
      {"TriggerStatusWithoutTrigger",
       SS,
       {},
       "SELECT OBJECTPROPERTY(OBJECT_ID('PROFILE_NEEDS_FOLDERING'),'ExecIsTriggerDisabled') OPTION "
       "(MAXDOP 1)",
       0,
       0,
       ""},
      {"TriggerStatusOracle",
       ORA,
       {},
       "SELECT STATUS FROM ALL_TRIGGERS "
       "WHERE OWNER = (SELECT DATABASE_OWNER FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'ORALIB') "
       "AND TRIGGER_NAME = 'PROFILE_NEEDS_FOLDERING'",
       0,
       0,
       ""},

      // Connecting a library: facts, engine, versions.
      {"LibraryFacts",
       SS,
       {},
       "SELECT LIBRARY_NAME, DATABASE_NAME, DATABASE_ENGINE, SERVER_LOCATION FROM DOCSADM.REMOTE_LIBRARIES "
       "WHERE SYSTEM_ID = 0 OPTION (MAXDOP 1)",
       0,
       0,
       "MAINLIB|MAINLIB|1|DMSIM"},
      {"EngineByNameAnyCase",
       SS,
       {},
       "SELECT DATABASE_ENGINE FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'oralib' OPTION (MAXDOP 1)",
       0,
       0,
       "2"},
      {"EngineByNameOracleIsExact",
       ORA,
       {},
       "SELECT DATABASE_ENGINE FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'oralib'",
       0,
       0,
       ""},
      {"EngineByNameOracle",
       ORA,
       {},
       "SELECT DATABASE_ENGINE FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'ORALIB'",
       0,
       0,
       "2"},
      {"DateFormat", SS, {}, "set dateformat mdy", 0, -1},
      {"DateFormatNotOracle", ORA, {}, "set dateformat mdy", kErrForeignDialect},
      {"Version",
       SS,
       {},
       "SELECT @@VERSION OPTION (MAXDOP 1)",
       0,
       0,
       "Microsoft SQL Server 2016 - 13.0.5026.0 (X64)"},
      {"ProductVersion",
       SS,
       {},
       "select serverproperty('ProductVersion') OPTION (MAXDOP 1)",
       0,
       0,
       "13.0.5026.0"},
      {"CompatibilityLevel",
       SS,
       {},
       "SELECT compatibility_level FROM sys.databases WHERE name = 'MAINLIB' OPTION (MAXDOP 1)",
       0,
       0,
       "130"},
      {"RegistryDataType",
       SS,
       {},
       "SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS "
       "WHERE TABLE_NAME = 'REGISTRY' AND COLUMN_NAME = 'DATA' OPTION (MAXDOP 1)",
       0,
       0,
       "text"},
      {"QueueColumnsNotRegistered",
       SS,
       {},
       "SELECT COLNAME FROM DOCSADM.DOCSCOLUMN "
       "WHERE TBNAME = 'NEEDS_FOLDERING' AND COLNAME IN ('MACHINE_NAME', 'LOCK_TIME', 'TABLE_NAME') "
       "OPTION (MAXDOP 1)",
       0,
       0,
       ""},
      {"EmailAnyCase",
       SS,
       {},
       "SELECT EMAIL_ADDRESS FROM DOCSADM.PEOPLE WHERE USER_ID = 'dmadmin' OPTION (MAXDOP 1)",
       0,
       0,
       "dmadmin@example.com"},
      {"EmailTrailingBlank",
       SS,
       {},
       "SELECT EMAIL_ADDRESS FROM DOCSADM.PEOPLE WHERE USER_ID = 'DMADMIN ' OPTION (MAXDOP 1)",
       0,
       0,
       "dmadmin@example.com"},
      {"EmailOracleExact",
       ORA,
       {},
       "SELECT EMAIL_ADDRESS FROM DOCSADM.PEOPLE WHERE USER_ID = 'dmadmin'",
       0,
       0,
       ""},

      // Preparing a library on connect.
      {"SecurityRowMissing",
       SS,
       {},
       "SELECT ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE PERSONORGROUP = 0 AND THING = 0 OPTION (MAXDOP 1)",
       0,
       0,
       ""},
      {"SecurityRowInsert",
       SS,
       {},
       "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES(0, 255, 0)",
       0,
       1,
       nullptr,
       "SELECT ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE PERSONORGROUP = 0 AND THING = 0",
       "255"},
      {"SecurityRowRaise",
       SS,
       {"INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES(0, 191, 0)"},
       "UPDATE DOCSADM.SECURITY SET ACCESSRIGHTS = 255 WHERE PERSONORGROUP = 0 AND THING = 0",
       0,
       1},
      {"ReasonCount",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.SEC_REASON WHERE CODE = 98 OPTION (MAXDOP 1)",
       0,
       0,
       "0"},
      {"ReasonInsert",
       ORA,
       {},
       "INSERT INTO DOCSADM.SEC_REASON (CODE, DESCRIPTION, SYSTEM_ID) VALUES(98,'AMBRELLIS',1000)",
       0,
       1},
      {"SecurityLinkRegistered",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'PROFILE' AND COLNAME = 'SECURITY_LINK' "
       "OPTION (MAXDOP 1)",
       0,
       0,
       "1"},
      {"NoWorkspaceForm",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.FORMS WHERE FORM_NAME = 'WORKSPACE_PROF' AND FORM_TYPE = 'P' OPTION "
       "(MAXDOP 1)",
       0,
       0,
       "0"},
      {"LastUpdateNotRegistered",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'FOLDER' AND COLNAME = 'LAST_UPDATE' OPTION "
       "(MAXDOP 1)",
       0,
       0,
       "0"},
      // A column probe that reads no row: the engines still resolve every name of the statement.
      {"ColumnProbeWithTheColumn",
       SS,
       {"ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATETIME NULL"},
       "SELECT LAST_UPDATE FROM DOCSADM.FOLDER WHERE 1 = 0 OPTION (MAXDOP 1)",
       0,
       0,
       ""},
      {"ColumnProbeWithoutTheColumn",
       SS,
       {},
       "SELECT LAST_UPDATE FROM DOCSADM.FOLDER WHERE 1 = 0 OPTION (MAXDOP 1)",
       kAnyError},
      {"ColumnProbeWithoutTheColumnOracle",
       ORA,
       {},
       "SELECT LAST_UPDATE FROM DOCSADM.FOLDER WHERE 1 = 0",
       kAnyError},
      {"AddLastUpdate",
       SS,
       {},
       "ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATETIME NULL",
       0,
       -1,
       nullptr,
       "SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS "
       "WHERE TABLE_NAME = 'FOLDER' AND COLUMN_NAME = 'LAST_UPDATE'",
       "1"},
      {"AddLastUpdateTwice",
       SS,
       {"ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATETIME NULL"},
       "ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATETIME NULL",
       kErrEngineBase + 1,
       0},
      {"AddLastUpdateOracleType",
       ORA,
       {},
       "ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATETIME NULL",
       kErrForeignDialect,
       0},
      {"StampFolders",
       SS,
       {"ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATETIME NULL",
        "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (1, 10, 'Ambrellis RULE')",
        "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (2, 11, 'OTHER')"},
       "UPDATE DOCSADM.FOLDER SET LAST_UPDATE = GETUTCDATE() WHERE PATH LIKE 'AMBRELLIS%'",
       0,
       1,
       nullptr,
       "SELECT DOCNUMBER FROM DOCSADM.FOLDER WHERE LAST_UPDATE IS NOT NULL",
       "10"},
      {"StampFoldersOracle",
       ORA,
       {"ALTER TABLE DOCSADM.FOLDER ADD LAST_UPDATE DATE NULL",
        "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (1, 10, 'Ambrellis RULE')",
        "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (2, 11, 'AMBRELLIS RULE')"},
       "UPDATE DOCSADM.FOLDER SET LAST_UPDATE = SYSDATE WHERE PATH LIKE 'AMBRELLIS%'",
       0,
       1,
       nullptr,
       "SELECT DOCNUMBER FROM DOCSADM.FOLDER WHERE LAST_UPDATE IS NOT NULL",
       "11"},

      // The settings table.
      {"DropMissingSettings",
       SS,
       {},
       "if "
       "exists \r\n(select * from sysobjects \r\nwhere id = object_id('DOCSADM.TREL_SETTINGS') \r\nand sysstat & 0xf = 3) "
       "\r\ndrop table DOCSADM.TREL_SETTINGS",
       0},
      {"DropExistingSettings",
       SS,
       {kSettingsSqlServer},
       "if "
       "exists \r\n(select * from sysobjects \r\nwhere id = object_id('DOCSADM.TREL_SETTINGS') \r\nand sysstat & 0xf = 3) "
       "\r\ndrop table DOCSADM.TREL_SETTINGS",
       0,
       -1,
       nullptr,
       "select count(*) from sysobjects where id = object_id('DOCSADM.TREL_SETTINGS')",
       "0"},
      {"DropSettingsOracleMissing", ORA, {}, "Drop Table DOCSADM.TREL_SETTINGS", kErrEngineBase + 1},
      {"CreateSettings",
       SS,
       {},
       kSettingsSqlServer,
       0,
       -1,
       nullptr,
       "select count(*) from sysobjects \r\nwhere id = object_id('DOCSADM.TREL_SETTINGS') \r\nand sysstat & "
       "0xf = 3 ",
       "1"},
      {"CreateSettingsOracle",
       ORA,
       {},
       kSettingsOracle,
       0,
       -1,
       nullptr,
       "SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME = 'TREL_SETTINGS'",
       "1"},
      {"CreateSettingsOracleTypesOnSqlServer", SS, {}, kSettingsOracle, kErrForeignDialect},
      {"Grant",
       SS,
       {kSettingsSqlServer},
       "GRANT SELECT, INSERT, UPDATE, DELETE ON DOCSADM.TREL_SETTINGS TO DOCS_USERS",
       0,
       -1},
      {"GrantOracle",
       ORA,
       {kSettingsOracle},
       "GRANT SELECT, INSERT, UPDATE, DELETE ON DOCSADM.TREL_SETTINGS TO DOCSUSER",
       0,
       -1},
      {"GrantMissingTable",
       SS,
       {},
       "GRANT SELECT, INSERT, UPDATE, DELETE ON DOCSADM.TREL_SETTINGS TO DOCS_USERS",
       kErrObjectMissing},
      {"SettingsIndex",
       SS,
       {kSettingsSqlServer},
       "CREATE INDEX TREL_SETTINGS_INDEX ON DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY)",
       0,
       -1,
       nullptr,
       "SELECT COUNT(*) FROM sysindexes WHERE name = 'TREL_SETTINGS_INDEX'",
       "1"},
      {"SettingsIndexOracle",
       ORA,
       {kSettingsOracle},
       "CREATE INDEX TREL_SETTINGS_INDEX ON DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY)",
       0,
       -1,
       nullptr,
       "SELECT COUNT(*) FROM USER_INDEXES "
       "WHERE INDEX_NAME = 'TREL_SETTINGS_INDEX' AND TABLE_NAME = 'TREL_SETTINGS'",
       "1"},
      {"QueueColumnsOracle",
       ORA,
       {kQueueOracle},
       "SELECT COLUMN_NAME FROM USER_TAB_COLUMNS "
       "WHERE TABLE_NAME = 'NEEDS_FOLDERING' AND COLUMN_NAME IN ('LOCK_TIME', 'LAST_UPDATE', "
       "'TABLE_NAME') ORDER BY COLUMN_ID",
       0,
       0,
       "TABLE_NAME;LOCK_TIME"},
      // A function-based index: the upper-cased names it holds serve a search by the upper-cased
      // name. SQL Server takes no expression in an index.
      {"UpperCasedNameIndexOracle",
       ORA,
       {kProfiles},
       "CREATE INDEX PROFILE_TREL01 ON DOCSADM.PROFILE (UPPER(DOCNAME))",
       0,
       -1,
       nullptr,
       "SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'PROFILE_TREL01' AND TABLE_NAME = 'PROFILE' "
       "UNION ALL SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE UPPER(DOCNAME) = 'DOCUMENT'",
       "1;6"},
      {"UpperCasedNameIndexOnSqlServer",
       SS,
       {},
       "CREATE INDEX PROFILE_TREL01 ON DOCSADM.PROFILE (UPPER(DOCNAME))",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "Incorrect syntax near '('."},
      // The indexes of a family found by a name pattern, in which "_" stands for any character, as
      // on both engines: the set-up's PROFILE_TREL01 answers the rules' pattern too.
      {"IndexesByNamePattern",
       SS,
       {"CREATE INDEX PROFILE_TREL01 ON DOCSADM.PROFILE (DOCNAME)",
        "CREATE INDEX PROFILE_TREL_0A1B2C3D ON DOCSADM.PROFILE (CUSTOM1, APPLICATION)"},
       "SELECT name FROM sysindexes WHERE name LIKE 'PROFILE_TREL_%' ORDER BY name",
       0,
       0,
       "PROFILE_TREL01;PROFILE_TREL_0A1B2C3D"},
      {"IndexesByNamePatternOracle",
       ORA,
       {"CREATE INDEX PROFILE_TREL01 ON DOCSADM.PROFILE (UPPER(DOCNAME))",
        "CREATE INDEX PROFILE_TREL_0A1B2C3D ON DOCSADM.PROFILE (CUSTOM1, APPLICATION)"},
       "SELECT INDEX_NAME FROM USER_INDEXES WHERE INDEX_NAME LIKE 'PROFILE_TREL_%' ORDER BY INDEX_NAME",
       0,
       0,
       "PROFILE_TREL01;PROFILE_TREL_0A1B2C3D"},
      // An index's table, uniqueness and keys in order, as the catalogues give them: the program tells
      // its own from another's of the name by them.
      {"IndexDefinition",
       SS,
       {"CREATE TABLE DOCSADM.DBA_T (A INT NULL, B INT NULL)",
        "CREATE UNIQUE INDEX PROFILE_TREL02 ON DOCSADM.DBA_T (B, A)"},
       "SELECT T.name, I.is_unique, C.name "
       "FROM sys.indexes I, sys.tables T, sys.schemas S, sys.index_columns IC, sys.columns C "
       "WHERE I.name = 'PROFILE_TREL02' AND S.name = 'DOCSADM' "
       "AND T.object_id = I.object_id AND S.schema_id = T.schema_id "
       "AND IC.object_id = I.object_id AND IC.index_id = I.index_id "
       "AND IC.is_included_column = 0 "
       "AND C.object_id = IC.object_id AND C.column_id = IC.column_id "
       "ORDER BY T.name, IC.key_ordinal OPTION (MAXDOP 1)",
       0,
       0,
       "DBA_T|1|B;DBA_T|1|A"},
      {"IndexDefinitionOracle",
       ORA,
       {"CREATE INDEX PROFILE_TREL01 ON DOCSADM.PROFILE (UPPER(DOCNAME), STATUS)"},
       "SELECT I.TABLE_NAME, I.UNIQUENESS, C.COLUMN_NAME FROM ALL_INDEXES I, ALL_IND_COLUMNS C "
       "WHERE I.OWNER = 'DOCSADM' AND I.INDEX_NAME = 'PROFILE_TREL01' "
       "AND C.INDEX_OWNER = I.OWNER AND C.INDEX_NAME = I.INDEX_NAME "
       "ORDER BY C.COLUMN_POSITION",
       0,
       0,
       "PROFILE|NONUNIQUE|SYS_NC00001$;PROFILE|NONUNIQUE|STATUS"},
      {"SettingsIndexTwice",
       SS,
       {kSettingsSqlServer,
        "CREATE INDEX TREL_SETTINGS_INDEX ON DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY)"},
       "CREATE INDEX TREL_SETTINGS_INDEX ON DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY)",
       kErrEngineBase + 1},
      {"DictionaryRows",
       SS,
       {"DELETE FROM DOCSADM.DOCSTABLE WHERE TABLE_NAME = 'TREL_SETTINGS'"},
       "INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, FTBNAME, FCOLNAME, CREATOR, PROTECTED, "
       "VISIBLEINLIST, USER_MODIFIABLE, USER_ADDED, REQUIRED, ALLUPPER, ALLOWNULLS, OBJECTTYPE, CMSKEY, "
       "KEYGROUP, COLNAME, PROMPT, CMSTYPE, COL_LENGTH) VALUES (1000, 'TREL_SETTINGS',  '', '', 'DOCSADM', "
       "'N', 'Y', 'Y', 'Y', 'N', 'N', 'Y', 'EDIT', 'N', '', 'BOOLEAN_VAL', 'Boolean Value', 0, 1)",
       0,
       1,
       nullptr,
       "SELECT CREATOR, FTBNAME, COL_LENGTH FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'TREL_SETTINGS'",
       "DOCSADM||1"},
      {"DictionaryRowsOracleEmptyIsNull",
       ORA,
       {},
       "INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, FTBNAME, COLNAME) VALUES (1000, 'TREL_SETTINGS', "
       "'', 'BOOLEAN_VAL')",
       0,
       1,
       nullptr,
       "SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'TREL_SETTINGS' AND FTBNAME IS NULL",
       "1"},
      {"SettingsValueTooLong",
       SS,
       {kSettingsSqlServer},
       "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
       "VALUES('AMBRELLIS', 'RULE_VALUES', "
       "'A RULE NAME THAT IS MUCH LONGER THAN THE SIXTY FOUR CHARACTERS THE COLUMN HOLDS', 'x', 1, 1)",
       kErrValueTooLong,
       0},

      // Rules and settings.
      {"RuleOrder",
       SS,
       {kSettingsSqlServer,
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES('AMBRELLIS', 'RULE_VALUES', 'Tax Files', 'x', 2, 1)",
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES('AMBRELLIS', 'RULE_VALUES', 'Clients', 'y', 1, 1)"},
       "SELECT SUB_KEY FROM DOCSADM.TREL_SETTINGS "
       "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'RULE_VALUES' ORDER BY INT_VAL OPTION (MAXDOP 1)",
       0,
       0,
       "Clients;Tax Files"},
      {"RuleSlices",
       SS,
       {kSettingsSqlServer,
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES('AMBRELLIS', 'RULE_TEMPLATE', 'R', 'abc', NULL, 1)",
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES('AMBRELLIS', 'RULEXVALUES', 'R', 'u', 1, 1)",
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES('AMBRELLIS', 'OTHER', 'R', 'v', 1, 1)"},
       "SELECT SECTION_KEY, SUB_KEY, SUBSTRING(CHAR_VAL, 1, 254), INT_VAL, SUBSTRING(CHAR_VAL, 255, 254), "
       "SUBSTRING(CHAR_VAL, 509, 254) FROM DOCSADM.TREL_SETTINGS "
       "WHERE MASTER_KEY = 'AMBRELLIS' AND (SECTION_KEY LIKE 'RULE_%' OR SECTION_KEY = 'SETTINGS') ORDER "
       "BY SUB_KEY, SECTION_KEY OPTION (MAXDOP 1)",
       0,
       0,
       "RULE_TEMPLATE|R|abc|||;RULEXVALUES|R|u|1||"},
      {"RuleSlicesOracle",
       ORA,
       {kSettingsOracle,
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES('AMBRELLIS', 'rule_template', 'R', 'abc', NULL, 1)",
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES('AMBRELLIS', 'SETTINGS', 'MAXITEMSTOSORT', '', 5, 2)"},
       "SELECT SECTION_KEY, SUB_KEY, SUBSTR(CHAR_VAL, 1, 254), INT_VAL, SUBSTR(CHAR_VAL, 255, 254), "
       "SUBSTR(CHAR_VAL, 509, 254) FROM DOCSADM.TREL_SETTINGS "
       "WHERE MASTER_KEY = 'AMBRELLIS' AND (SECTION_KEY LIKE 'RULE_%' OR SECTION_KEY = 'SETTINGS') ORDER "
       "BY SUB_KEY, SECTION_KEY",
       0,
       0,
       "SETTINGS|MAXITEMSTOSORT||5||"},
      // The engines keep a NUL character inside a text; SQLite's own SUBSTR stopped at it.
      {"SubstringKeepsANulCharacter",
       SS,
       {kSettingsSqlServer,
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES('AMBRELLIS', 'RULE_TEMPLATE', 'R', 'a' + CHAR(0) + 'bc', NULL, 1)"},
       "SELECT LEN(SUBSTRING(CHAR_VAL, 1, 254)), LEN(SUBSTRING(CHAR_VAL, 2, 2)), SUBSTRING(CHAR_VAL, 3, "
       "254), "
       "SUBSTRING(CHAR_VAL, 0, 2) FROM DOCSADM.TREL_SETTINGS OPTION (MAXDOP 1)",
       0,
       0,
       "4|2|bc|a"},
      {"SubstrOnSqlServer",
       SS,
       {kSettingsSqlServer},
       "SELECT SUBSTR(CHAR_VAL, 1, 254) FROM DOCSADM.TREL_SETTINGS OPTION (MAXDOP 1)",
       kErrForeignDialect},
      {"SubstringOnOracle",
       ORA,
       {kSettingsOracle},
       "SELECT SUBSTRING(CHAR_VAL, 1, 254) FROM DOCSADM.TREL_SETTINGS",
       kErrForeignDialect},
      {"MatterColumn",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN WHERE COLNAME = 'MATTER' AND TBNAME = 'PROFILE' OPTION "
       "(MAXDOP 1)",
       0,
       0,
       "1"},
      {"MaintenanceRow",
       SS,
       {kSettingsSqlServer,
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL) VALUES('AMBRELLIS', "
        "'MAINTENANCE', 'MACHINE', 'WS1')",
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL) VALUES('AMBRELLIS', "
        "'MAINTENANCE', 'MACHINE', 'WS2')"},
       "DELETE FROM DOCSADM.TREL_SETTINGS "
       "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'MAINTENANCE' AND SUB_KEY = 'MACHINE' "
       "AND CHAR_VAL = 'ws1'",
       0,
       1,
       nullptr,
       "SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS",
       "WS2"},

      // Start-up rights.
      {"UniversalAccess",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.PEOPLEGROUPS PG "
       "WHERE PEOPLE_SYSTEM_ID = (SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = 'DMADMIN') "
       "AND GROUPS_SYSTEM_ID IN (SELECT SYSTEM_ID FROM DOCSADM.GROUPS WHERE UNIV_ACCESS >= 191) OPTION "
       "(MAXDOP 1)",
       0,
       0,
       "1"},
      {"RaiseSupervisors",
       SS,
       {"UPDATE DOCSADM.GROUPS SET UNIV_ACCESS = 127 WHERE GROUP_ID = 'DOCS_SUPERVISORS'"},
       "UPDATE DOCSADM.GROUPS SET UNIV_ACCESS = 255 WHERE GROUP_ID = 'DOCS_SUPERVISORS'",
       0,
       1},
      {"ScalarSubqueryManyRows",
       SS,
       {"INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID) VALUES (99, 'dmadmin')"},
       "SELECT COUNT(*) FROM DOCSADM.PEOPLEGROUPS PG "
       "WHERE PEOPLE_SYSTEM_ID = (SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = 'DMADMIN') OPTION "
       "(MAXDOP 1)",
       kErrSubqueryRows},
      {"ScalarSubqueryManyRowsOracle",
       ORA,
       {"INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID) VALUES (99, 'DMADMIN')"},
       "SELECT COUNT(*) FROM DOCSADM.PEOPLEGROUPS PG "
       "WHERE PEOPLE_SYSTEM_ID = (SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = 'DMADMIN')",
       kErrSubqueryRows},

      // Two reads told apart by a leading tag, ordered by column position.
      {"TaggedUnionOrderedByPosition",
       SS,
       {kProfiles},
       "SELECT 1, P.DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.STATUS = 4 UNION ALL SELECT 2, P.DOCNUMBER "
       "FROM DOCSADM.PROFILE P WHERE P.DOCNUMBER IN (5, 2) ORDER BY 1, 2",
       0,
       0,
       "1|4;2|2;2|5"},
      {"TaggedUnionOrderedByPositionOracle",
       ORA,
       {kProfiles},
       "SELECT 1, P.DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.STATUS = 4 UNION ALL SELECT 2, P.DOCNUMBER "
       "FROM DOCSADM.PROFILE P WHERE P.DOCNUMBER IN (5, 2) ORDER BY 1, 2",
       0,
       0,
       "1|4;2|2;2|5"},
      {"CorrelatedScalarSubquery",
       SS,
       {kProfiles},
       "SELECT P.DOCNUMBER, "
       "(SELECT G.GROUP_ID FROM DOCSADM.GROUPS G WHERE G.SYSTEM_ID = 10 AND P.STATUS = 0), "
       "(SELECT P.DOCNAME FROM DOCSADM.GROUPS G WHERE G.SYSTEM_ID = 11) FROM DOCSADM.PROFILE P "
       "WHERE P.DOCNUMBER IN (1, 4) ORDER BY P.DOCNUMBER OPTION (MAXDOP 1)",
       0,
       0,
       "1|DOCS_SUPERVISORS|Document;4||Document"},

      // The queue.
      {"TransferredCount",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING "
       "WHERE STATUS = 0 AND (LOCKED_BY = '' OR LOCKED_BY IS NULL) "
       "AND SID IN (SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE STATUS = 4) "
       "AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE') OPTION (MAXDOP 1)",
       0,
       0,
       "1"},
      {"TransferredCountFromTheQueuesFreeRows",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "SELECT COUNT(*) "
       "FROM (SELECT SID FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY = '' AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE') UNION ALL SELECT SID FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY IS NULL AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE')) W "
       "WHERE EXISTS (SELECT 1 FROM DOCSADM.PROFILE P WHERE P.DOCNUMBER = W.SID AND P.STATUS = 4) "
       "OPTION (MAXDOP 1)",
       0,
       0,
       "1"},
      {"TransferredCountFromTheQueuesFreeRowsOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "SELECT COUNT(*) "
       "FROM (SELECT SID FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY = '' AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE') UNION ALL SELECT SID FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY IS NULL AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE')) W "
       "WHERE EXISTS (SELECT 1 FROM DOCSADM.PROFILE P WHERE P.DOCNUMBER = W.SID AND P.STATUS = 4)",
       0,
       0,
       "1"},
      {"TransferredDelete",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "DELETE FROM DOCSADM.NEEDS_FOLDERING "
       "WHERE STATUS = 0 AND (LOCKED_BY = '' OR LOCKED_BY IS NULL) "
       "AND SID IN (SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE STATUS = 4) "
       "AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE')",
       0,
       1},
      {"OracleEmptyTextNeverEqual",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY = ''",
       0,
       0,
       "0"},
      {"ClientCleanup",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows,
        "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, HAS_PROPS) VALUES (5, 2, 9, '')",
        "UPDATE DOCSADM.PROFILE SET DOCNAME = 'XGeneral' WHERE DOCNUMBER = 2"},
       "DELETE FROM DOCSADM.NEEDS_FOLDERING "
       "WHERE TABLE_NAME = 'FOLDER_ITEM' "
       "AND SID IN (SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM WHERE HAS_PROPS = 'X' OR PARENT IN (SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE UPPER(DOCNAME) LIKE '_GENERAL'))",
       0,
       1},
      {"WorkCheck",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING "
       "WHERE (LOCKED_BY = 'WS1' OR LOCKED_BY IS NULL OR LOCKED_BY = '') AND TABLE_NAME = 'PROFILE' "
       "OPTION (MAXDOP 1)",
       0,
       0,
       "4"},
      {"WorkCheckOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING "
       "WHERE (LOCKED_BY = 'WS1' OR LOCKED_BY IS NULL OR LOCKED_BY = '') AND TABLE_NAME = 'PROFILE'",
       0,
       0,
       "4"},
      {"StaleLockRelease",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows,
        "UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, LOCKED_BY = 'WS1' WHERE SID = 1"},
       "UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = 0, LOCKED_BY = '', LOCK_TIME = NULL, MACHINE_NAME = '' "
       "WHERE (LOCKED_BY = 'WS1' OR LOCKED_BY = '' OR LOCKED_BY IS NULL)",
       0,
       5,
       nullptr,
       "SELECT COUNT(*) FROM  DOCSADM.NEEDS_FOLDERING  WHERE (LOCKED_BY = 'OTHERPC' AND STATUS = 0)",
       "1"},
      {"DuplicateCheck",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows, kDuplicateRow},
       "SELECT SID, COUNT(*) FROM DOCSADM.NEEDS_FOLDERING GROUP BY SID HAVING COUNT(*) > 1 OPTION (MAXDOP 1)",
       0,
       0,
       "1|2"},
      {"BatchLock",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       kLockSs10.constData(),
       0,
       2,
       nullptr,
       kMine,
       "1;2"},
      {"BatchLockSizeOne",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       kLockSs1.constData(),
       0,
       1,
       nullptr,
       kMine,
       "2"},
      {"BatchLockSharedSid",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows,
        "UPDATE DOCSADM.NEEDS_FOLDERING SET RETRY_COUNT = 0 WHERE SID = 1", kDuplicateRow},
       kLockSs1.constData(),
       0,
       2,
       nullptr,
       kMine,
       "1;1"},
      {"BatchLockConditionRepeated",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows,
        "UPDATE DOCSADM.NEEDS_FOLDERING SET RETRY_COUNT = 0 WHERE SID = 1", kDuplicateRow},
       kLockSsRepeated.constData(),
       0,
       1,
       nullptr,
       kMine,
       "1"},
      {"BatchLockOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       kLockOra10.constData(),
       0,
       2,
       nullptr,
       kMine,
       "1;2"},
      {"BatchLockOracleSizeOne", ORA, {kQueueOracle, kProfiles, kQueueRows}, kLockOra1.constData(), 0, 1},
      {"BatchLockCorrelated",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows, kDuplicateRow,
        "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) VALUES (2, "
        "'PROFILE', 0, '', 0)"},
       kLockSsCorrelated.constData(),
       0,
       3,
       nullptr,
       kMine,
       "1;2;2"},
      {"BatchLockOracleCorrelated",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       kLockOraCorrelated.constData(),
       0,
       2,
       nullptr,
       kMine,
       "1;2"},
      {"BatchRead",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows, kLockSs10.constData()},
       "SELECT DISTINCT SID, TABLE_NAME, LOCKED_BY FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY = 'WS1' "
       "ORDER BY TABLE_NAME, SID DESC OPTION (MAXDOP 1)",
       0,
       0,
       "2|PROFILE|WS1;1|PROFILE|WS1"},
      // The read goes a page of one kind at a time, from past the last SID of the page before.
      {"BatchReadPage",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows, kLockSs10.constData()},
       "SELECT DISTINCT TOP 1 SID, TABLE_NAME, LOCKED_BY FROM DOCSADM.NEEDS_FOLDERING "
       "WHERE LOCKED_BY = 'WS1' AND TABLE_NAME = 'PROFILE' AND SID < 3 ORDER BY SID DESC OPTION (MAXDOP 1)",
       0,
       0,
       "2|PROFILE|WS1"},
      {"BatchReadPageOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows, kLockOra10.constData()},
       "SELECT * FROM (SELECT DISTINCT SID, TABLE_NAME, "
       "LOCKED_BY FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY = 'WS1' AND (TABLE_NAME IS NULL OR TABLE_NAME NOT IN ('FOLDER_ITEM', "
       "'PROFILE')) AND SID > 0 ORDER BY SID ASC) WHERE ROWNUM <= 1000",
       0,
       0,
       ""},
      {"BatchReadWithoutTableColumn",
       SS,
       {kQueueSqlServer},
       "SELECT DISTINCT SID, '', LOCKED_BY FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY = 'WS1' ORDER "
       "BY TABLE_NAME, SID ASC OPTION (MAXDOP 1)",
       kErrEngineBase + 1},
      {"OwnerCheck",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "SELECT LOCKED_BY FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 3 OPTION (MAXDOP 1)",
       0,
       0,
       "OTHERPC"},
      {"EndOfBatchRelease",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows, kLockOra10.constData()},
       "UPDATE DOCSADM.NEEDS_FOLDERING SET LOCKED_BY = '', STATUS = 0, LOCK_TIME = NULL "
       "WHERE LOCKED_BY = 'WS1'",
       0,
       2,
       nullptr,
       "SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY IS NULL",
       "5"},
      {"Requeue",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "UPDATE DOCSADM.NEEDS_FOLDERING SET RETRY_COUNT = RETRY_COUNT + 1, LOCKED_BY = '', STATUS = 0, "
       "MACHINE_NAME = '', LOCK_TIME = NULL WHERE SID = 1",
       0,
       1,
       nullptr,
       "SELECT STATUS, RETRY_COUNT FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 1 OPTION (MAXDOP 1)",
       "0|2"},
      {"RequeueCountedFromNull",
       ORA,
       {kQueueOracle, kProfiles,
        "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) VALUES (1, "
        "'PROFILE', -1, 'WS1', NULL)"},
       "UPDATE DOCSADM.NEEDS_FOLDERING SET RETRY_COUNT = COALESCE(RETRY_COUNT, 0) + 1, LOCKED_BY = '', "
       "STATUS = 0 WHERE SID = 1 AND LOCKED_BY = 'WS1' AND STATUS IN (-1, 8, 9)",
       0,
       1,
       nullptr,
       "SELECT STATUS, RETRY_COUNT FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 1",
       "0|1"},
      {"LockedByTooLongSqlServer",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, "
       "LOCKED_BY = 'ip-10-0-113-27.eu-central-1.compute.internal' WHERE SID = 1",
       kErrValueTooLong,
       0},
      {"LockedByTooLongOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, "
       "LOCKED_BY = 'ip-10-0-113-27.eu-central-1.compute.internal' WHERE SID = 1",
       kErrValueTooLong,
       0},
      // A root object's name holds 128 characters, not one more.
      {"RootObjectNameOfWidthSqlServer",
       SS,
       {},
       "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
       "VALUES (1, 1, "
       "'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn', "
       "'F', 0)",
       0,
       1},
      {"RootObjectNameTooLongSqlServer",
       SS,
       {},
       "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
       "VALUES (1, 1, "
       "'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn', "
       "'F', 0)",
       kErrValueTooLong,
       0},
      // A root object's name holds 128 characters, not one more.
      {"RootObjectNameOfWidthOracle",
       ORA,
       {},
       "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
       "VALUES (1, 1, "
       "'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn', "
       "'F', 0)",
       0,
       1},
      {"RootObjectNameTooLongOracle",
       ORA,
       {},
       "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
       "VALUES (1, 1, "
       "'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn', "
       "'F', 0)",
       kErrValueTooLong,
       0},
      // A character beyond the first plane takes two of the server's 128 places, one of Oracle's.
      {"RootObjectNameBeyondTheFirstPlaneTooLongSqlServer",
       SS,
       {},
       "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
       "VALUES (1, 1, "
       "'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\xF0\x9F\x98\x80', "
       "'F', 0)",
       kErrValueTooLong,
       0},
      {"RootObjectNameBeyondTheFirstPlaneOfWidthOracle",
       ORA,
       {},
       "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
       "VALUES (1, 1, "
       "'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\xF0\x9F\x98\x80', "
       "'F', 0)",
       0,
       1},
      {"Dispose",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 7",
       0,
       1},

      // The monitor's log-in.
      {"MonitorLogin",
       SS,
       {kSettingsSqlServer},
       "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, CHAR_VAL) "
       "VALUES('TRELMONITOR', 'SQL_LOGIN', 'MAINLIB', 1, 'sa:secret')",
       0,
       1},

      // Statements the simulator cannot run are refused, never altered.
      {"UnknownTable", SS, {}, "SELECT * FROM DOCSADM.NOPE OPTION (MAXDOP 1)", kErrEngineBase + 1},
      {"Trigger",
       SS,
       {},
       "CREATE TRIGGER DOCSADM.X ON DOCSADM.PROFILE FOR INSERT AS BEGIN PRINT 'x' END",
       kErrUnsupported},
      {"HintOnOracle", ORA, {}, "SELECT COUNT(*) FROM DOCSADM.PEOPLE OPTION (MAXDOP 1)", kErrForeignDialect},
      {"TwoStatements",
       SS,
       {},
       "DELETE FROM DOCSADM.SECURITY; DELETE FROM DOCSADM.PEOPLE",
       kErrMultipleStatements,
       kNotChecked,
       nullptr,
       "SELECT COUNT(*) FROM DOCSADM.PEOPLE",
       "5"},
      {"UpdateFromSameTableOuterJoin",
       SS,
       {},
       "UPDATE DOCSADM.ROOT_OBJECT SET DISPLAYNAME = PR.DOCNAME FROM DOCSADM.ROOT_OBJECT RO LEFT "
       "JOIN DOCSADM.PROFILE PR ON RO.DOCNUMBER = PR.DOCNUMBER",
       kErrUnsupported},

      // Text expressions compare, group, sort and de-duplicate under the server's collation.
      {"GroupTrimmedNames",
       SS,
       {kNamedProfiles},
       "SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER > 100 GROUP BY LTRIM(RTRIM(DOCNAME)) "
       "HAVING COUNT(*) > 1 OPTION (MAXDOP 1)",
       0,
       0,
       "2"},
      {"GroupTrimmedNamesOracle",
       ORA,
       {kNamedProfiles},
       "SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER > 100 GROUP BY LTRIM(RTRIM(DOCNAME)) "
       "HAVING COUNT(*) > 1",
       0,
       0,
       ""},
      {"CompareTrimmedNames",
       SS,
       {kNamedProfiles},
       "SELECT A.DOCNUMBER, B.DOCNUMBER FROM DOCSADM.PROFILE A, DOCSADM.PROFILE B "
       "WHERE A.DOCNUMBER < B.DOCNUMBER AND LTRIM(RTRIM(A.DOCNAME)) = LTRIM(RTRIM(B.DOCNAME)) OPTION "
       "(MAXDOP 1)",
       0,
       0,
       "101|102"},
      {"DistinctTrimmedNames",
       SS,
       {kNamedProfiles},
       "SELECT COUNT(*) "
       "FROM (SELECT DISTINCT LTRIM(RTRIM(DOCNAME)) AS N FROM DOCSADM.PROFILE WHERE DOCNUMBER > 100) X "
       "OPTION (MAXDOP 1)",
       0,
       0,
       "2"},
      {"OrderByExpression",
       SS,
       {kRegistryNames},
       "SELECT LTRIM(DATA) FROM DOCSADM.REGISTRY WHERE ENTITYID = 9001 ORDER BY LTRIM(DATA) OPTION "
       "(MAXDOP 1)",
       0,
       0,
       "Alpha;beta;Gamma"},
      // The first rows of an ordered query, joined as a table: the limit is taken after the order.
      {"FirstRowsOfOrderedQuery",
       SS,
       {kRegistryNames},
       "SELECT COUNT(*), MAX(W.DATA) "
       "FROM (SELECT TOP 2 DATA FROM DOCSADM.REGISTRY WHERE ENTITYID = 9001 ORDER BY DATA) W OPTION "
       "(MAXDOP 1)",
       0,
       0,
       "2|beta"},
      {"FirstRowsOfOrderedQueryOracle",
       ORA,
       {kRegistryNames},
       "SELECT COUNT(*), MAX(W.DATA) "
       "FROM (SELECT * FROM (SELECT DATA FROM DOCSADM.REGISTRY WHERE ENTITYID = 9001 ORDER BY DATA DESC) WHERE ROWNUM <= 2) "
       "W UNION ALL SELECT COUNT(*), MIN(V.DATA) "
       "FROM (SELECT * FROM (SELECT DATA FROM DOCSADM.REGISTRY ORDER BY DATA) V WHERE ROWNUM < 2) V",
       0,
       0,
       "2|beta;1|Alpha"},
      {"FirstRowsOfOrderedQueryFilteredAfter",
       ORA,
       {kRegistryNames},
       "SELECT DATA FROM (SELECT DATA FROM DOCSADM.REGISTRY ORDER BY DATA) WHERE ROWNUM <= 2 AND DATA > 'B'",
       kErrUnsupported},
      {"CaseResultCompares",
       SS,
       {kNamedProfiles},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE CASE WHEN DOCNUMBER > 100 THEN DOCNAME END = 'dup' "
       "ORDER BY DOCNUMBER OPTION (MAXDOP 1)",
       0,
       0,
       "101;102"},

      // CONVERT to text on the server; the forms of the server alone fail on Oracle.
      {"ConvertOrdered",
       SS,
       {kRegistryNames},
       "SELECT CONVERT(VARCHAR(3), DATA), ENTITYID FROM DOCSADM.REGISTRY WHERE ENTITYID = 9001 ORDER "
       "BY CONVERT(VARCHAR(255), DATA) ASC OPTION (MAXDOP 1)",
       0,
       0,
       "Alp|9001;bet|9001;Gam|9001"},
      {"ConvertNumberAndNull",
       SS,
       {},
       "SELECT CONVERT(VARCHAR(255), 42) + 'x', CONVERT(CHAR(3), 'a') + '|', CONVERT(VARCHAR(5), NULL)",
       0,
       0,
       "42x|a  ||"},
      {"ConvertGroupsDuplicates",
       SS,
       {kRegistryNames,
        "INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, ENTITYID, NAME, DATA) VALUES (4, 9001, 'NAME', "
        "'ALPHA  ')"},
       "SELECT COUNT(*) FROM DOCSADM.REGISTRY R1 WHERE R1.ENTITYID = 9001 GROUP BY CONVERT(VARCHAR(255), "
       "R1.DATA) HAVING COUNT(*) > 1 OPTION (MAXDOP 1)",
       0,
       0,
       "2"},
      {"ConvertStyleUnsupported", SS, {}, "SELECT CONVERT(VARCHAR(10), GETDATE(), 120)", kErrUnsupported},
      {"ConvertOnOracle",
       ORA,
       {kRegistryNames},
       "SELECT CONVERT(VARCHAR(255), DATA) FROM DOCSADM.REGISTRY ORDER BY CONVERT(VARCHAR(255), DATA)",
       kErrForeignDialect},
      {"LeftCharindexOnOracle",
       ORA,
       {kRegistryNames},
       "SELECT ENTITYID, LEFT(DATA, CHARINDEX('-', DATA)) FROM DOCSADM.REGISTRY WHERE NAME = 'NAME'",
       kErrForeignDialect},
      {"RightLenOnOracle",
       ORA,
       {},
       "SELECT RIGHT(P.DOCNAME, (LEN(P.DOCNAME) + 1) - 1) FROM DOCSADM.PROFILE P",
       kErrForeignDialect},
      {"TopOnOracle", ORA, {}, "SELECT TOP 1 DOCNUMBER FROM DOCSADM.PROFILE", kErrForeignDialect},
      {"BracketNameOnOracle",
       ORA,
       {},
       "SELECT R1.DATA FROM DOCSADM.REGISTRY R1 WHERE R1.[NAME] = 'NAME'",
       kErrForeignDialect},

      // Oracle's concatenation and division.
      {"ConcatNullOracle", ORA, {}, "SELECT 'a' || NULL || 'b' FROM DUAL", 0, 0, "ab"},
      {"ConcatAllNullOracle", ORA, {}, "SELECT COUNT(*) FROM DUAL WHERE NULL || '' IS NULL", 0, 0, "1"},
      {"ConcatNumberOracle", ORA, {}, "SELECT 'n' || 7/2 || 'x' || 0.5 FROM DUAL", 0, 0, "n3.5x.5"},
      {"DivisionOracle", ORA, {}, "SELECT 7/2, 6/3, -7/2 FROM DUAL", 0, 0, "3.5|2|-3.5"},
      {"DivisionServer", SS, {}, "SELECT 7/2, 7/2.0", 0, 0, "3|3.5"},
      // Each engine's own cut of a text: Oracle's SUBSTR takes position 0 as the first character and gives
      // NULL for an empty cut; SQL Server's SUBSTRING counts positions before the first one in its length.
      {"SubstrPositionsOracle",
       ORA,
       {},
       "SELECT SUBSTR('abc', 0), SUBSTR('abc', 0, 2), SUBSTR('abc', -2), SUBSTR('abc', 2, 99) FROM DUAL",
       0,
       0,
       "abc|ab|bc|bc"},
      {"SubstrOutsideTheTextIsNullOracle",
       ORA,
       {},
       "SELECT COUNT(*) FROM DUAL WHERE SUBSTR('abc', "
       "4) IS NULL AND SUBSTR('abc', -4) IS NULL AND SUBSTR('abc', 1, 0) IS NULL AND SUBSTR('abc', "
       "2, -1) IS NULL",
       0,
       0,
       "1"},
      {"SubstringPositionsServer",
       SS,
       {},
       "SELECT SUBSTRING('abc', 0, 2), SUBSTRING('abc', -1, 3), '[' + SUBSTRING('abc', -3, 2) + ']', "
       "SUBSTRING('abc', 2, 99), '[' + SUBSTRING('abc', 4, 1) + ']'",
       0,
       0,
       "a|a|[]|bc|[]"},
      // REPLACE: Oracle reads '' as NULL, so a NULL or missing replacement removes the search text, a
      // NULL search text leaves the text as it is, and a text replaced down to nothing is NULL. The
      // server finds the search text without regard to case and keeps an empty result.
      {"ReplaceOracle",
       ORA,
       {},
       "SELECT REPLACE('MATTERS OLD', ' OLD', ''), REPLACE('MATTERS OLD', ' OLD'), REPLACE('MATTERS OLD', '', "
       "'x'), REPLACE('a-b-c', '-', '+'), REPLACE('Old old', 'old', 'new') FROM DUAL",
       0,
       0,
       "MATTERS|MATTERS|MATTERS OLD|a+b+c|Old new"},
      {"ReplaceServer",
       SS,
       {},
       "SELECT REPLACE('Matters Old', ' OLD', ''), REPLACE('abc', '', 'x'), '[' + REPLACE('old', 'OLD', '') + "
       "']', CASE WHEN REPLACE('a-b', '-', NULL) IS NULL THEN 'null' END",
       0,
       0,
       "Matters|abc|[]|null"},
      // What Oracle's text functions leave empty is NULL.
      {"EmptyResultsAreNullOracle",
       ORA,
       {},
       "SELECT COUNT(*) FROM DUAL WHERE REPLACE('OLD', 'OLD', '') IS NULL AND REPLACE('OLD', "
       "'OLD') IS NULL AND REPLACE(NULL, 'a', 'b') IS NULL AND TRIM('   ') IS NULL "
       "AND LTRIM('  ') IS NULL AND RTRIM('  ') IS NULL AND LTRIM('xxx', 'x') IS NULL AND RTRIM('xxx', "
       "'x') IS NULL",
       0,
       0,
       "1"},
      {"TrimsOracle",
       ORA,
       {},
       "SELECT '[' || TRIM('  a b  ') || ']', '[' || LTRIM('  a ') || ']', '[' || RTRIM(' a  ') || ']', "
       "LTRIM('xyaxy', 'yx'), RTRIM('xyaxy', 'yx') FROM DUAL",
       0,
       0,
       "[a b]|[a ]|[ a]|axy|xya"},
      {"ReplaceOneArgumentOracle",
       ORA,
       {},
       "SELECT REPLACE('abc') FROM DUAL",
       kAnyError,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "ORA-00909"},
      {"TrimTwoArgumentsOracle", ORA, {}, "SELECT TRIM('xax', 'x') FROM DUAL", kAnyError},
      // Oracle names the one character to cut, and the ends, with FROM.
      {"TrimFromOracle",
       ORA,
       {},
       "SELECT TRIM(LEADING 'x' FROM 'xxaxx'), TRIM(TRAILING 'x' FROM 'xxaxx'), TRIM(BOTH 'x' FROM 'xxaxx'), "
       "TRIM('x' FROM 'xxaxx'), '[' || TRIM(LEADING FROM '  a  ') || ']', "
       "CASE WHEN TRIM('x' FROM 'xx') IS NULL AND TRIM(NULL FROM 'a') IS NULL THEN 'null' END FROM DUAL",
       0,
       0,
       "axx|xxa|a|a|[a  ]|null"},
      {"TrimFromColumnOracle",
       ORA,
       {kProfiles, kCustomNumberText},
       "SELECT TRIM(LEADING '0' FROM CUSTOM1) FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1",
       0,
       0,
       "10"},
      {"TrimFromTwoCharactersOracle",
       ORA,
       {},
       "SELECT TRIM('xy' FROM 'xya') FROM DUAL",
       kAnyError,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "ORA-30001"},
      {"IsNullServer",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "SELECT ISNULL(NULL, 'b'), ISNULL('a', 'b'), ISNULL(STATUS, 9) FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 2",
       0,
       0,
       "b|a|9"},
      {"IsNullOneArgumentServer",
       SS,
       {},
       "SELECT ISNULL('a')",
       kAnyError,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "requires 2 argument(s)"},
      {"IsNullOracle", ORA, {}, "SELECT ISNULL('a', 'b') FROM DUAL", kAnyError},
      // The server gives ISNULL its first argument's type: a text of the column's declared length.
      {"IsNullTakesTheFirstArgumentsTypeServer",
       SS,
       {"CREATE TABLE DOCSADM.SHORT_TEXTS (V VARCHAR(20) NULL, W VARCHAR(40) NULL)",
        "INSERT INTO DOCSADM.SHORT_TEXTS (V, W) VALUES (NULL, NULL)"},
       "SELECT ISNULL(V, 'longer than twenty characters here'), "
       "LEN(ISNULL(S.V, 'longer than twenty characters here')), "
       "ISNULL(W, 'longer than twenty characters here'), "
       "ISNULL(NULL, 'longer than twenty characters here') "
       "FROM DOCSADM.SHORT_TEXTS S",
       0,
       0,
       "longer than twenty c|20|longer than twenty characters here|longer than twenty characters here"},
      // Oracle compares two text literals blank-padded, a literal with anything else as it is.
      {"TwoLiteralsCompareBlankPaddedOracle",
       ORA,
       {kProfiles},
       "SELECT CASE WHEN 'a' = 'a  ' THEN 'equal' ELSE 'unequal' END, "
       "CASE WHEN 'a ' <> 'a' THEN 'unequal' ELSE 'equal' END, "
       "CASE WHEN 'a' < 'a ' THEN 'less' ELSE 'not less' END, "
       "CASE WHEN DOCNAME = 'Document  ' THEN 'equal' ELSE 'unequal' END, "
       "CASE WHEN 'a' || 'b' = 'ab ' THEN 'equal' ELSE 'unequal' END "
       "FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1",
       0,
       0,
       "equal|equal|not less|unequal|unequal"},
      // The server the simulator stands for (2016) has no TRIM of any form.
      {"TrimServer",
       SS,
       {},
       "SELECT TRIM('x' FROM 'xax')",
       kAnyError,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "'TRIM' is not a recognized built-in function name."},
      {"TrimOfBlanksServer",
       SS,
       {},
       "SELECT TRIM('  a  ')",
       kAnyError,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "'TRIM' is not a recognized built-in function name."},
      // A text that begins with U+FEFF keeps it, given and stored.
      {"LeadingByteOrderMarkServer",
       SS,
       {kProfiles, "UPDATE DOCSADM.PROFILE SET DOCNAME = '\uFEFFx' WHERE DOCNUMBER = 1"},
       "SELECT DOCNUMBER, DOCNAME, LEN(DOCNAME), '\uFEFFab', LEN('\uFEFFab') FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1",
       0,
       0,
       "1|\uFEFFx|2|\uFEFFab|3"},
      {"LeadingByteOrderMarkOracle",
       ORA,
       {kProfiles, "UPDATE DOCSADM.PROFILE SET DOCNAME = '\uFEFFx' WHERE DOCNUMBER = 1"},
       "SELECT DOCNUMBER, DOCNAME, LENGTH(DOCNAME), '\uFEFFab', LENGTH('\uFEFFab') FROM DOCSADM.PROFILE "
       "WHERE DOCNUMBER = 1",
       0,
       0,
       "1|\uFEFFx|2|\uFEFFab|3"},
      // Oracle sorts NULL last going up and first going down; the server, as SQLite, the other way.
      {"NullOrderOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "SELECT SID FROM DOCSADM.NEEDS_FOLDERING ORDER BY STATUS, SID",
       0,
       0,
       "1;3;4;5;7;2"},
      {"NullOrderDescendingOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "SELECT SID FROM DOCSADM.NEEDS_FOLDERING ORDER BY STATUS DESC, SID DESC",
       0,
       0,
       "2;7;5;4;3;1"},
      {"NullOrderNamedOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "SELECT SID FROM DOCSADM.NEEDS_FOLDERING ORDER BY STATUS NULLS FIRST, SID",
       0,
       0,
       "2;1;3;4;5;7"},
      {"NullOrderInASubqueryOracle",
       ORA,
       {kQueueOracle, kProfiles, kQueueRows},
       "SELECT SID FROM (SELECT SID FROM DOCSADM.NEEDS_FOLDERING WHERE SID < 4 ORDER BY STATUS ASC, SID) "
       "WHERE ROWNUM <= 2",
       0,
       0,
       "1;3"},
      {"NullOrderServer",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "SELECT SID FROM DOCSADM.NEEDS_FOLDERING ORDER BY STATUS, SID",
       0,
       0,
       "2;1;3;4;5;7"},
      {"NullOrderNamedServer",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "SELECT SID FROM DOCSADM.NEEDS_FOLDERING ORDER BY STATUS NULLS LAST",
       kAnyError},
      {"ReplaceTwoArgumentsServer",
       SS,
       {},
       "SELECT REPLACE('abc', 'b')",
       kAnyError,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "requires 3 argument(s)"},
      {"SubstringNegativeLengthServer", SS, {}, "SELECT SUBSTRING('abc', 1, -1)", kAnyError},
      {"SubstringTwoArgumentsServer", SS, {}, "SELECT SUBSTRING('abc', 2)", kAnyError},
      {"DivideByZeroOracle", ORA, {}, "SELECT 1/0 FROM DUAL", kErrEngineBase + 1},
      {"DivideByZero", SS, {}, "SELECT 1/(2 - 2)", kErrEngineBase + 1},
      {"ConcatWithPlusOracleIsNumeric", ORA, {}, "SELECT '2' + 3 FROM DUAL", 0, 0, "5"},
      {"ColumnsJoinWithPlus",
       SS,
       {kNamedProfiles},
       "SELECT DOCNAME + DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 103",
       0,
       0,
       "OtherOther"},

      // Reads sent together: one row of scalar subqueries, a missing row's value read as NULL.
      {"ScalarRowServer",
       SS,
       {kNamedProfiles},
       "SELECT (SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER > 101), "
       "(SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 103), "
       "(SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 9)",
       0,
       0,
       "2|Other|"},
      {"ScalarRowOracle",
       ORA,
       {kNamedProfiles},
       "SELECT (SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER > 101), "
       "(SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 103), "
       "(SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 9) FROM DUAL",
       0,
       0,
       "2|Other|"},
      // The character functions: on the server '+' joins their result to a text (a NUL character
      // too), and adds it to a number as the number it spells.
      {"CharBesideALiteral",
       SS,
       {},
       "SELECT 'a' + CHAR(65), CHAR(66) + 'b', LEN('a' + CHAR(0) + 'b'), SUBSTRING('a' + CHAR(0) + 'b', 3, "
       "1)",
       0,
       0,
       "aA|Bb|3|b"},
      {"CharBesideAColumn",
       SS,
       {kSettingsSqlServer, "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, CHAR_VAL) VALUES('K', 'x')"},
       "SELECT CHAR_VAL + CHAR(65), CHAR(66) + CHAR_VAL, LEN(CHAR_VAL + CHAR(0) + CHAR_VAL) "
       "FROM DOCSADM.TREL_SETTINGS",
       0,
       0,
       "xA|Bx|3"},
      {"CharChains",
       SS,
       {},
       "SELECT CHAR(65) + CHAR(66) + CHAR(67), LEN('a' + CHAR(0) + CHAR(0) + 'b' + CHAR(0)), 'a' + "
       "(CHAR(66)) + 'c'",
       0,
       0,
       "ABC|5|aBc"},
      {"CharOfTheWesternCodePage",
       SS,
       {},
       "SELECT CHAR(128), CHAR(150), CHAR(233), CHAR(256), CHAR(-1), CHAR(NULL)",
       0,
       0,
       "\xE2\x82\xAC|\xE2\x80\x93|\xC3\xA9|||"},
      {"NChar",
       SS,
       {},
       "SELECT NCHAR(66) + 'x', LEN('x' + NCHAR(0) + 'y'), NCHAR(233), NCHAR(65536)",
       0,
       0,
       "Bx|3|\xC3\xA9|"},
      {"NCharOnOracle", ORA, {}, "SELECT NCHAR(66) FROM DUAL", kErrForeignDialect},
      {"ChrOracle",
       ORA,
       {},
       "SELECT LENGTH('a' || CHR(0) || 'b'), CHR(65) || CHR(50089), SUBSTR('a' || CHR(0) || 'b', 3, 1) "
       "FROM DUAL",
       0,
       0,
       "3|A\xC3\xA9|b"},
      {"ChrOnSqlServer", SS, {}, "SELECT CHR(65)", kErrForeignDialect},
      // UPPER maps each character alone ("\xC3\x9F" stays itself, no "SS"); the server's LEN counts
      // UTF-16 units (a character beyond the first plane is two), Oracle's LENGTH the characters of
      // the database's character set (one).
      {"UpperAndLengthOfWideCharacters",
       SS,
       {},
       "SELECT UPPER('Stra\xC3\x9F"
       "e'), LEN('a\xF0\x9F\x98\x80'), UPPER('\xC3\xA9\xF0\x9F\x98\x80')",
       0,
       0,
       "STRA\xC3\x9F"
       "E|3|\xC3\x89\xF0\x9F\x98\x80"},
      {"UpperAndLengthOfWideCharactersOnOracle",
       ORA,
       {},
       "SELECT UPPER('Stra\xC3\x9F"
       "e'), LENGTH('a\xF0\x9F\x98\x80'), UPPER('\xC3\xA9\xF0\x9F\x98\x80') "
       "FROM DUAL",
       0,
       0,
       "STRA\xC3\x9F"
       "E|2|\xC3\x89\xF0\x9F\x98\x80"},
      {"TextPlusNumberIsANumber",
       SS,
       {},
       "SELECT '1' + 2, 2 + '1', '1' + -2, CHAR(49) + 2, '1' + '2' + 3",
       0,
       0,
       "3|3|-1|3|15"},
      {"WordPlusNumberFails",
       SS,
       {},
       "SELECT 'a' + 2",
       kAnyError,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "Conversion failed when converting the varchar value 'a' to data type int."},

      // A date plus or minus a number is that many days later or earlier.
      {"DateMinusDay", SS, {}, "SELECT CAST('2026-03-01' AS DATETIME) - 1", 0, 0, "2026-02-28 00:00:00"},
      {"DatePlusHalfDay",
       SS,
       {},
       "SELECT CAST('2026-12-31 18:00:00' AS DATETIME) + 0.25",
       0,
       0,
       "2027-01-01 00:00:00"},
      {"DateMinusDayOracle",
       ORA,
       {},
       "SELECT TO_DATE('2026-03-01', 'YYYY-MM-DD') - 1 FROM DUAL",
       0,
       0,
       "2026-02-28 00:00:00"},
      {"DateDifferenceOracle",
       ORA,
       {},
       "SELECT TO_DATE('2026-03-02', 'YYYY-MM-DD') - TO_DATE('2026-03-01 12:00', 'YYYY-MM-DD HH24:MI') "
       "FROM DUAL",
       0,
       0,
       "0.5"},
      {"RecentEdits",
       SS,
       {kNamedProfiles},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE DOCNUMBER > 100 AND LAST_EDIT_DATE > GETDATE() - 1 "
       "OPTION "
       "(MAXDOP 1)",
       0,
       0,
       "102"},
      {"RecentEditsOracle",
       ORA,
       {kNamedProfiles},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE DOCNUMBER > 100 AND LAST_EDIT_DATE > SYSDATE - 1",
       0,
       0,
       "102"},
      // The day a date and time falls on: the server's DATE holds the day alone, Oracle's TRUNC cuts a
      // date to its day and a number toward zero, and Oracle's DATE keeps the time of day.
      {"DayOfADateAndTime",
       SS,
       {},
       "SELECT CAST(CAST('2026-12-11 17:26:12' AS DATETIME) - 0.75 AS DATE), "
       "CONVERT(DATE, '2026-12-11 17:26:12')",
       0,
       0,
       "2026-12-10 00:00:00|2026-12-11 00:00:00"},
      {"DayOfADateAndTimeOracle",
       ORA,
       {},
       "SELECT TRUNC(TO_DATE('2026-12-11 17:26:12', 'YYYY-MM-DD HH24:MI:SS') - 0.75), TRUNC(-2.5), "
       "CAST(TO_DATE('2026-12-11 17:26:12', 'YYYY-MM-DD HH24:MI:SS') AS DATE) FROM DUAL",
       0,
       0,
       "2026-12-10 00:00:00|-2|2026-12-11 17:26:12"},
      {"NumbersStillAdd",
       SS,
       {kQueueSqlServer, kProfiles, kQueueRows},
       "SELECT SID + 1 - RETRY_COUNT, RETRY_COUNT * 2 + 1 FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 1",
       0,
       0,
       "1|3"},

      // A bare value is no condition.
      {"BareColumnCondition",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE NAME = 'LIBRARY' AND DATA OPTION (MAXDOP 1)",
       kErrEngineBase + 1},
      {"BareColumnConditionOracle",
       ORA,
       {},
       "SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE NAME = 'LIBRARY' AND DATA",
       kErrEngineBase + 1},
      {"BareValueInJoin",
       SS,
       {},
       "SELECT COUNT(*) FROM DOCSADM.PROFILE P JOIN DOCSADM.APPS A ON (A.SYSTEM_ID = P.APPLICATION OR 1)",
       kErrEngineBase + 1},
      {"BareSubqueryInIf",
       SS,
       {"INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES(0, 255, 0)"},
       "IF (SELECT COUNT(*) FROM DOCSADM.PEOPLE) DELETE FROM DOCSADM.SECURITY WHERE PERSONORGROUP = 0 "
       "AND THING = 0",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       "SELECT COUNT(*) FROM DOCSADM.SECURITY WHERE PERSONORGROUP = 0 AND THING = 0",
       "1"},
      {"BareValueInCase",
       ORA,
       {},
       "SELECT CASE WHEN DOCNAME THEN 1 END FROM DOCSADM.PROFILE",
       kErrEngineBase + 1},
      {"BetweenAndNotExists",
       SS,
       {kNamedProfiles},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE "
       "WHERE DOCNUMBER BETWEEN 101 AND 102 AND NOT EXISTS (SELECT 1 FROM DOCSADM.APPS WHERE 1 = 0) "
       "AND (DOCNAME IS NOT NULL) ORDER BY DOCNUMBER",
       0,
       0,
       "101;102"},

      // UPDATE ... FROM that names its own target again updates the rows it joins.
      {"UpdateFromSameTable",
       SS,
       {kNamedProfiles, kRootObjects},
       "UPDATE DOCSADM.ROOT_OBJECT SET DISPLAYNAME = PR.DOCNAME FROM DOCSADM.ROOT_OBJECT RO "
       "JOIN DOCSADM.PROFILE PR ON RO.DOCNUMBER = PR.DOCNUMBER "
       "WHERE (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL)",
       0,
       1,
       nullptr,
       "SELECT DOCNUMBER, DISPLAYNAME FROM DOCSADM.ROOT_OBJECT ORDER BY DOCNUMBER",
       "101|Dup;999|old"},
      {"UpdateFromAliasAsTarget",
       SS,
       {kNamedProfiles, kRootObjects},
       "UPDATE RO SET RO.DISPLAYNAME = PR.DOCNAME FROM DOCSADM.ROOT_OBJECT RO INNER JOIN DOCSADM.PROFILE "
       "PR ON RO.DOCNUMBER = PR.DOCNUMBER",
       0,
       1,
       nullptr,
       "SELECT DOCNUMBER, DISPLAYNAME FROM DOCSADM.ROOT_OBJECT ORDER BY DOCNUMBER",
       "101|Dup;999|old"},
      {"UpdateFromSameTableOracle",
       ORA,
       {},
       "UPDATE DOCSADM.ROOT_OBJECT SET DISPLAYNAME = PR.DOCNAME FROM DOCSADM.ROOT_OBJECT RO "
       "JOIN DOCSADM.PROFILE PR ON RO.DOCNUMBER = PR.DOCNUMBER",
       kErrEngineBase + 1},
      // Oracle updates from another table through a sub-query on the row, the target named by its
      // alias; SQL Server takes no alias after the target.
      {"UpdateBySubqueryOracle",
       ORA,
       {kNamedProfiles, kRootObjects},
       "UPDATE DOCSADM.ROOT_OBJECT RO "
       "SET DISPLAYNAME = (SELECT PR.DOCNAME FROM DOCSADM.PROFILE PR WHERE PR.DOCNUMBER = RO.DOCNUMBER) "
       "WHERE EXISTS (SELECT 1 FROM DOCSADM.PROFILE PR WHERE PR.DOCNUMBER = RO.DOCNUMBER AND (PR.DOCNAME != ' ' AND PR.DOCNAME IS NOT NULL))",
       0,
       1,
       nullptr,
       "SELECT DOCNUMBER, DISPLAYNAME FROM DOCSADM.ROOT_OBJECT ORDER BY DOCNUMBER",
       "101|Dup;999|old"},
      {"UpdateBySubqueryManyRowsOracle",
       ORA,
       {kNamedProfiles, kRootObjects},
       "UPDATE DOCSADM.ROOT_OBJECT RO "
       "SET DISPLAYNAME = (SELECT PR.DOCNAME FROM DOCSADM.PROFILE PR WHERE PR.DOCNUMBER > 100)",
       kErrSubqueryRows,
       kNotChecked,
       nullptr,
       "SELECT DOCNUMBER, DISPLAYNAME FROM DOCSADM.ROOT_OBJECT ORDER BY DOCNUMBER",
       "101|old;999|old"},
      {"UpdateTargetAliasSqlServer",
       SS,
       {kNamedProfiles, kRootObjects},
       "UPDATE DOCSADM.ROOT_OBJECT RO SET DISPLAYNAME = 'new'",
       kAnyError,
       kNotChecked,
       nullptr,
       "SELECT DOCNUMBER, DISPLAYNAME FROM DOCSADM.ROOT_OBJECT ORDER BY DOCNUMBER",
       "101|old;999|old"},
      {"UpdateFromOtherTableQualified",
       SS,
       {kNamedProfiles,
        "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, DOCNUMBER, PARENT, LIBRARY, NODE_TYPE, DISPLAYNAME) "
        "VALUES (1, 103, 5, 0, 'F', '  Trimmed ')"},
       "UPDATE DOCSADM.PROFILE SET DOCSADM.PROFILE.DOCNAME = LTRIM(RTRIM(FI.DISPLAYNAME)) "
       "FROM DOCSADM.FOLDER_ITEM FI "
       "WHERE DOCSADM.PROFILE.DOCNUMBER = FI.DOCNUMBER AND (FI.LIBRARY = 0 OR FI.LIBRARY IS NULL) "
       "AND FI.NODE_TYPE = 'F'",
       0,
       1,
       nullptr,
       "SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER > 100 ORDER BY DOCNUMBER",
       "Dup;DUP ;Trimmed"},
      // A place under the unique key is held once; the second taker is refused, and a place held past
      // the engine's clock minus five minutes is found as left behind.
      {"FolderLockTakenTwice",
       SS,
       {kFolderLockSqlServer, kFolderLockKey, kFolderLocksSqlServer},
       "INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, FOLDER_NAME, "
       "LOCKED_BY, "
       "LOCK_TIME) VALUES ('MAINLIB', 7, 'MAINLIB', 'NEW', 'WS1', GETUTCDATE())",
       kErrEngineBase + 19,
       kNotChecked,
       nullptr,
       kFolderLockCount,
       "2"},
      {"FolderLockTakenTwiceOracle",
       ORA,
       {kFolderLockOracle, kFolderLockKey, kFolderLocksOracle},
       "INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, FOLDER_NAME, "
       "LOCKED_BY, "
       "LOCK_TIME) VALUES ('MAINLIB', 7, 'MAINLIB', 'NEW', 'WS1', SYSDATE)",
       kErrEngineBase + 19,
       kNotChecked,
       nullptr,
       kFolderLockCount,
       "2"},
      // A large folder's next window: kept once per folder, its start back at the head as NULL.
      {"OrderCheckStartKeptOnce",
       SS,
       {kOrderCheckSqlServer, kOrderCheckKey, kOrderCheckRow},
       "INSERT INTO DOCSADM.TREL_ORDER_CHECK (PARENT_LIBRARY, PARENT, START_NAME, PAST_START) "
       "VALUES ('MAINLIB', 7, 'Other', 'N')",
       kErrEngineBase + 19,
       kNotChecked,
       nullptr,
       "SELECT START_NAME, PAST_START FROM DOCSADM.TREL_ORDER_CHECK",
       "Item 0256|N"},
      {"OrderCheckStartBackAtTheHeadOracle",
       ORA,
       {kOrderCheckOracle, kOrderCheckKey, kOrderCheckRow},
       "UPDATE DOCSADM.TREL_ORDER_CHECK SET START_NAME = NULL, PAST_START = NULL "
       "WHERE PARENT_LIBRARY = 'MAINLIB' AND PARENT = 7",
       0,
       1,
       nullptr,
       "SELECT COUNT(*) FROM DOCSADM.TREL_ORDER_CHECK WHERE START_NAME IS NULL",
       "1"},
      {"FolderLockLeftBehind",
       SS,
       {kFolderLockSqlServer, kFolderLockKey, kFolderLocksSqlServer},
       "DELETE FROM DOCSADM.TREL_FOLDER_LOCK "
       "WHERE PARENT = 7 AND (LOCK_TIME < GETUTCDATE() - 5.0 / 1440 OR LOCKED_BY = 'WS1')",
       0,
       1,
       nullptr,
       "SELECT FOLDER_NAME FROM DOCSADM.TREL_FOLDER_LOCK",
       "NEW"},
      {"FolderLockLeftBehindOracle",
       ORA,
       {kFolderLockOracle, kFolderLockKey, kFolderLocksOracle},
       "DELETE FROM DOCSADM.TREL_FOLDER_LOCK "
       "WHERE PARENT = 7 AND (LOCK_TIME < SYSDATE - 5.0 / 1440 OR LOCKED_BY = 'WS1')",
       0,
       1,
       nullptr,
       "SELECT FOLDER_NAME FROM DOCSADM.TREL_FOLDER_LOCK",
       "NEW"},
      // A text column compared with a number is converted to a number, row by row: text that is a
      // number compares as one ('010' = 10), other text fails the statement. A text literal, or an
      // assignment of a number, converts nothing.
      {"TextColumnEqualsNumber",
       SS,
       {kProfiles, kCustomNumberText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE STATUS = 0 AND CUSTOM1 = 10",
       0,
       kNotChecked,
       "1"},
      {"TextColumnEqualsNumberOracle",
       ORA,
       {kProfiles, kCustomNumberText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE STATUS = 0 AND CUSTOM1 = 10",
       0,
       kNotChecked,
       "1"},
      {"TextColumnAgainstNumberFailsAtText",
       SS,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE 10 <= P.CUSTOM1",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "Conversion failed when converting the varchar value 'ABC' to data type int."},
      {"TextColumnAgainstNumberFailsAtTextOracle",
       ORA,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE 10 <= P.CUSTOM1",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "ORA-01722: invalid number"},
      // So is a text column against a list of numbers.
      {"TextColumnInNumbers",
       SS,
       {kProfiles, kCustomNumberText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE STATUS = 0 AND P.CUSTOM1 IN (123, 10)",
       0,
       kNotChecked,
       "1"},
      {"TextColumnNotInNumbersFailsAtText",
       SS,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.CUSTOM1 NOT IN (123, 5)",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "Conversion failed when converting the varchar value 'ABC' to data type int."},
      {"TextColumnInNumbersFailsAtTextOracle",
       ORA,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.CUSTOM1 IN (123, -5.5)",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "ORA-01722: invalid number"},
      // A number among the texts of a list, a sub-query that selects a number and a text column in a
      // number's list convert every text of the comparison to a number as well.
      {"TextColumnInMixedList",
       SS,
       {kProfiles, kCustomNumberText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.CUSTOM1 IN ('x', 5)",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "Conversion failed when converting the varchar value 'x' to data type int."},
      {"TextColumnInMixedListOracle",
       ORA,
       {kProfiles, kCustomNumberText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.CUSTOM1 IN ('x', 5)",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "ORA-01722: invalid number"},
      {"TextColumnInMixedListOfNumbers",
       SS,
       {kProfiles, kCustomNumberText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.CUSTOM1 IN ('10', 7)",
       0,
       kNotChecked,
       "1"},
      {"TextColumnInSelectedNumber",
       SS,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.CUSTOM1 IN (SELECT 5)",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "Conversion failed when converting the varchar value 'ABC' to data type int."},
      {"TextColumnInSelectedNumberOracle",
       ORA,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.CUSTOM1 IN (SELECT 5 FROM DUAL)",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "ORA-01722: invalid number"},
      {"NumberInTextColumn",
       SS,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE 5 IN (P.CUSTOM1)",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "Conversion failed when converting the varchar value 'ABC' to data type int."},
      {"NumberInTextColumnOracle",
       ORA,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE 5 IN (P.CUSTOM1)",
       kErrEngineBase + 1,
       kNotChecked,
       nullptr,
       nullptr,
       nullptr,
       "ORA-01722: invalid number"},
      {"NumberInTextColumnOfNumbers",
       ORA,
       {kProfiles, kCustomNumberText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE 10 IN (P.CUSTOM1, P.CUSTOM2)",
       0,
       kNotChecked,
       "1"},
      {"TextColumnInTextsAndSubquery",
       SS,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE P WHERE P.CUSTOM1 IN ('010', "
       "'X') OR P.CUSTOM1 IN (SELECT CUSTOM1 FROM DOCSADM.PROFILE WHERE DOCNUMBER = 2) ORDER BY DOCNUMBER",
       0,
       kNotChecked,
       "1;2"},
      {"TextColumnAgainstText",
       SS,
       {kProfiles, kCustomNumberText, kCustomText},
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE CUSTOM1 = '10'",
       0,
       kNotChecked,
       ""},
      {"NumberAssignedToTextColumn",
       SS,
       {kProfiles, kCustomText},
       "UPDATE DOCSADM.PROFILE SET CUSTOM1 = 7 WHERE DOCNUMBER = 2",
       0,
       1,
       nullptr,
       "SELECT CUSTOM1 FROM DOCSADM.PROFILE WHERE DOCNUMBER = 2",
       "7"},
      // Oracle takes at most 1,000 expressions in an IN list; the server takes more.
      {"OracleInListOf1000", ORA, {kProfiles}, kInList1000.c_str(), 0, kNotChecked, "6"},
      {"OracleInListOver1000", ORA, {kProfiles}, kInList1001.c_str(), kErrEngineBase + 1},
      {"ServerInListOver1000", SS, {kProfiles}, kInList1001.c_str(), 0, kNotChecked, "6"},
      // National text literals: both engines take N'...'; on Oracle N'' is empty text, that is NULL.
      {"NationalTextOracle",
       ORA,
       {kProfiles},
       "SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNAME = N'Document'",
       0,
       kNotChecked,
       "6"},
      {"NationalTextWrittenOracle",
       ORA,
       {kProfiles},
       "UPDATE DOCSADM.PROFILE SET DOCNAME = N'O''Brien', CUSTOM1 = N'' WHERE DOCNUMBER = 1",
       0,
       1,
       nullptr,
       "SELECT DOCNAME, COUNT(CUSTOM1) FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1 GROUP BY DOCNAME",
       "O'Brien|0"},
      {"NationalTextServer",
       SS,
       {kProfiles},
       "SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNAME = N'document'",
       0,
       kNotChecked,
       "6"},
  };
  // The same vector is returned on every call, so all instances read the same entries.
  return cases;
}

// Google Test finds this overload for the parameter type and uses it when printing a case.
// Printing only the name keeps messages short, since the statement text can run past a thousand
// numbers.
void PrintTo(const StatementCase& c, std::ostream* os) {
  *os << c.Name;
}

// SimFixture supplies StartSession, UseLibrary, Run and sim. The mix-in adds GetParam for the
// case.
class StatementTable : public SimFixture, public ::testing::WithParamInterface<StatementCase> {};

// Joins values with '|' and rows with ';', the form Rows and CheckRows are written in. In the
// expectations, a NULL value and an empty text both show as nothing between separators, as
// "2|Other|" does for the missing row's value.
QString Joined(const Result& r) {
  QStringList rows;
  // Rows keep the order the engine returned them in. Cases that expect several rows set an ORDER
  // BY, or use an order the case itself is about.
  for (const auto& row : r.Rows) {
    QStringList values;
    // The values are copied one by one into a QStringList so that join can place the separator.
    for (const auto& v : row) values << v;
    // A row of one empty value contributes an empty string, which joins the same as an empty
    // table.
    rows << values.join(u'|');
  }
  // For zero rows this gives an empty string, which is what an expected "" compares against.
  return rows.join(u';');
}

// A fresh session per case, with both libraries, so nothing one case writes reaches another.
TEST_P(StatementTable, RunsWithTheEnginesEffect) {
  const StatementCase& c = GetParam();
  // MAINLIB runs as SQL Server and ORALIB as Oracle. Cases that read REMOTE_LIBRARIES name these
  // two libraries, so the names here must match theirs.
  StartSession({{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  // The case's engine picks the library. Setup, statement and check all run against it.
  UseLibrary(c.Db == Engine::Oracle ? QStringLiteral("ORALIB") : QStringLiteral("MAINLIB"));
  // Each setup step is asserted, so a case cannot pass on a table that was never made. On failure
  // the message shows the step and the engine's error text.
  for (const char* setup : c.Setup) {
    const Result r = Run(QString::fromUtf8(setup));
    ASSERT_EQ(r.Execute, 0) << "setup: " << setup << " -> " << r.ErrorText.toStdString();
  }
  // The statement under test, decoded as UTF-8 so literals written with escapes arrive as
  // characters.
  const Result r = Run(QString::fromUtf8(c.Statement));
  // Zero means success. The assert stops the case there, so no rows are compared with a failed
  // run's empty ones.
  if (c.Error == 0) {
    ASSERT_EQ(r.Execute, 0) << r.ErrorText.toStdString();
    // A successful run must also report no error number.
    EXPECT_EQ(r.ErrorNumber, 0);
  } else {
    // Any non-zero error passes this check. The number is compared below unless the case said
    // kAnyError.
    EXPECT_NE(r.Execute, 0);
    if (c.Error != kAnyError) {
      // On a mismatch the engine's own error text is printed, which tells which error was actually
      // raised.
      EXPECT_EQ(r.ErrorNumber, c.Error) << r.ErrorText.toStdString();
    }
    // Every refusal carries the [DMSIM] prefix, whichever engine the library plays and whichever
    // error it is.
    EXPECT_TRUE(r.ErrorText.startsWith(QLatin1String("[DMSIM]"))) << r.ErrorText.toStdString();
    if (c.ErrorText) {
      // A substring match, so the expected part can be the engine's message code, for example
      // "ORA-01722", or a whole sentence.
      EXPECT_TRUE(r.ErrorText.contains(QString::fromUtf8(c.ErrorText))) << r.ErrorText.toStdString();
    }
    // A failed statement returns no rows, even a query that had read some before it failed.
    EXPECT_EQ(r.RowCount, 0);
  }
  // Checked on both branches, so a refused write can be required to report 0 affected rows, as the
  // too-long value cases do.
  if (c.RowsAffected != kNotChecked) {
    EXPECT_EQ(r.RowsAffected, c.RowsAffected);
  }
  // Also checked when the statement failed, where only "" can match given the zero row count.
  if (c.Rows) {
    EXPECT_EQ(Joined(r), QString::fromUtf8(c.Rows));
  }
  // Runs in the same library after the statement, whether or not it failed.
  if (c.Check) {
    const Result check = Run(QString::fromUtf8(c.Check));
    // The check itself must succeed, or its rows would say nothing about the statement.
    ASSERT_EQ(check.Execute, 0) << check.ErrorText.toStdString();
    // CheckRows must be set whenever Check is.
    EXPECT_EQ(Joined(check), QString::fromUtf8(c.CheckRows));
  }
}

// Oracle's CURRENT_TIMESTAMP is the session's wall clock, in its own time zone; SYSDATE is the
// server's. The server's CURRENT_TIMESTAMP is GETDATE() whatever the session.
TEST_F(SimFixture, CurrentTimestampFollowsTheSessionTimeZoneOnOracleOnly) {
  // Worked numbers: the clock reads 20:00 and the session zone is -720 minutes. Oracle's
  // CURRENT_TIMESTAMP is then 20:00 minus twelve hours, 08:00 the same day. SYSDATE, GETDATE() and
  // the server's CURRENT_TIMESTAMP all stay at 20:00.
  StartSession({{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  // The clock hook pins the time each statement reads, so the expected texts can be exact to the
  // second.
  sim->Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 11), QTime(20, 0, 0), Qt::LocalTime); };
  // The offset is in minutes. Only Oracle's CURRENT_TIMESTAMP is expected to move with it.
  sim->Hooks().SessionTimeZoneMinutes = -12 * 60;
  const Result server = Run(QStringLiteral("SELECT GETDATE(), CURRENT_TIMESTAMP"));
  EXPECT_EQ(Joined(server), QStringLiteral("2026-12-11 20:00:00|2026-12-11 20:00:00"));
  // The same session and hooks, now on the Oracle library.
  UseLibrary(QStringLiteral("ORALIB"));
  // FROM DUAL is needed because Oracle's form of the query takes no SELECT without a FROM.
  const Result oracle = Run(QStringLiteral("SELECT SYSDATE, CURRENT_TIMESTAMP FROM DUAL"));
  EXPECT_EQ(Joined(oracle), QStringLiteral("2026-12-11 20:00:00|2026-12-11 08:00:00"));
}

// The date functions read the clock at each statement: a clock the test moves is followed at once,
// and the machine's clock gives the second the statement ran in, also after a second has passed.
TEST_F(SimFixture, DateFunctionsReadTheClockAtEachStatement) {
  // Two parts: a pinned clock moved between statements, then the machine's clock read inside a
  // window taken around each statement.
  StartSession({{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  // The same shape as the engines' date text, to the second, so the expected strings compare
  // directly.
  const auto text = [](const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
  // One second before midnight, so the second step crosses into the next day, in every date field
  // at once.
  QDateTime pinned(QDate(2026, 12, 11), QTime(23, 59, 59), Qt::LocalTime);
  // Captured by reference: advancing pinned in the loop changes what the hook returns. This is
  // what shows the clock is read at each statement rather than once.
  sim->Hooks().Clock = [&pinned] { return pinned; };
  // Two passes, with the pinned time advanced one second after each.
  for (int step = 0; step < 2; ++step, pinned = pinned.addSecs(1)) {
    // GETUTCDATE must be the pinned time converted to UTC, so the expected text follows the
    // machine's time zone.
    UseLibrary(QStringLiteral("MAINLIB"));
    EXPECT_EQ(Joined(Run(QStringLiteral("SELECT GETDATE(), GETUTCDATE()"))),
              text(pinned) + u'|' + text(pinned.toUTC()));
    // This test sets no session time zone, so Oracle's CURRENT_TIMESTAMP equals SYSDATE and the
    // pinned time.
    UseLibrary(QStringLiteral("ORALIB"));
    EXPECT_EQ(Joined(Run(QStringLiteral("SELECT SYSDATE, CURRENT_TIMESTAMP FROM DUAL"))),
              text(pinned) + u'|' + text(pinned));
  }
  // Clearing the hook returns the simulator to the machine's clock.
  sim->Hooks().Clock = nullptr;
  UseLibrary(QStringLiteral("MAINLIB"));
  // Each pass waits, at its end, until the machine's second moves past the one the read ran in.
  // The second pass therefore reads a later second than the first.
  for (int step = 0; step < 2; ++step) {
    // The read must fall between before and after. The comparisons below are on text, which works
    // because the fixed-width format sorts the same as the times it shows.
    const QDateTime before = QDateTime::currentDateTime();
    // The two values are separated at '|', the separator Joined puts between them.
    const QStringList read = Joined(Run(QStringLiteral("SELECT GETDATE(), GETUTCDATE()"))).split(u'|');
    const QDateTime after = QDateTime::currentDateTime();
    // Two parts, or the statement did not return both dates.
    ASSERT_EQ(read.size(), 2);
    // The lower bound is to the second, so a read made in the same second as before passes.
    EXPECT_GE(read[0], text(before));
    EXPECT_LE(read[0], text(after));
    // UTC is bounded in the same way, using the bounds converted to UTC.
    EXPECT_GE(read[1], text(before.toUTC()));
    // The waiting loop that follows sleeps 20 milliseconds at a time until the formatted second
    // changes.
    EXPECT_LE(read[1], text(after.toUTC()));
    while (text(QDateTime::currentDateTime()) == text(after)) QThread::msleep(20);
  }
}

// Each case runs as its own instance, over the same static table that Cases() returns.
INSTANTIATE_TEST_SUITE_P(Statements, StatementTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StatementCase>& info) {
                           // The case name becomes the instance name, so a failing case shows by
                           // name in the test output.
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace amb::dmsim::test
