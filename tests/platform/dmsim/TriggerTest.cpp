// Triggers in a simulated library: the catalogue, the switch statements, and what each dialect's
// text does when it fires, as the engine would run it.
#include "SimFixture.h"
#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim::test {
namespace {

// Fixture for one library named LIB. Start must run first: it opens the session, pins the clock
// and creates the watched table T(A, B) and the log table L(X, Y). Logged reads the log and
// empties it, and Catalogue reads the simulator's trigger list. Together they let each test fire a
// trigger and then check what it wrote.
class Triggers : public SimFixture {
 protected:
  // Column types are written in each dialect's own names, NUMBER and VARCHAR2 on Oracle. Anything
  // that reads the current date sees 2026-12-11 09:30 local time. For example, TO_DATE('2020',
  // 'YYYY') further down takes December from this clock and gives 2020-12-01.
  void Start(Engine engine) {
    StartSession({{QStringLiteral("LIB"), engine}});
    // The hook is set after StartSession, so it replaces the clock of the simulator that call
    // made.
    sim->Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0), Qt::LocalTime); };
    const bool oracle = engine == Engine::Oracle;
    Ok(oracle ? QStringLiteral("CREATE TABLE DOCSADM.T (A NUMBER NULL, B VARCHAR2(10) NULL)")
              : QStringLiteral("CREATE TABLE DOCSADM.T (A INT NULL, B VARCHAR(10) NULL)"));
    Ok(oracle ? QStringLiteral("CREATE TABLE DOCSADM.L (X NUMBER NULL, Y VARCHAR2(20) NULL)")
              : QStringLiteral("CREATE TABLE DOCSADM.L (X INT NULL, Y VARCHAR(20) NULL)"));
  }

  // ASSERT_EQ inside a void helper returns only from Ok, so a failed statement is reported but the
  // calling test goes on. The message carries the statement and the engine's error text.
  void Ok(const QString& statement) {
    const Result r = Run(statement);
    ASSERT_EQ(r.ErrorNumber, 0) << statement.toStdString() << " -> " << r.ErrorText.toStdString();
  }

  // Each row is rendered "X|Y" and the rows are joined with ';'. A NULL renders as empty text, so
  // a row with both columns NULL reads "|".
  QString Logged() {
    const Result r = Run(QStringLiteral("SELECT X, Y FROM DOCSADM.L ORDER BY X"));
    QStringList rows;
    for (const auto& row : r.Rows) rows << row[0] + u'|' + row[1];
    // Emptying L makes each call report only what was logged since the previous call.
    Run(QStringLiteral("DELETE FROM DOCSADM.L"));
    return rows.join(u';');
  }

  // One row per trigger as "NAME|SQLITE_NAMES". The second part lists one name per event,
  // comma-joined, for example "T_LOG|DMSIM_TRG_T_LOG_INSERT,DMSIM_TRG_T_LOG_UPDATE". It gives
  // empty text when there are no triggers, and unlike Logged it clears nothing.
  QString Catalogue() {
    const Result r =
        Run(QStringLiteral("SELECT NAME, SQLITE_NAMES FROM DOCSADM.DMSIM_TRIGGERS ORDER BY NAME"));
    QStringList rows;
    for (const auto& row : r.Rows) rows << row[0] + u'|' + row[1];
    return rows.join(u';');
  }
};

// A cursor over INSERTED and DELETED, a skip test by GOTO, and the insert it guards.
QString SqlServerLogTrigger(const QString& from) {
  // %1 becomes the FROM clause of the cursor's SELECT, so one body can be tried over different
  // joins of INSERTED and DELETED. The trigger fires FOR INSERT and UPDATE. When @A > 5 the GOTO
  // jumps past the INSERT to SKIPLINE, and the loop fetches the next row.
  return QStringLiteral(
             "CREATE TRIGGER DOCSADM.T_LOG ON DOCSADM.T FOR INSERT, UPDATE AS\r\n"
             "DECLARE @A INT\r\nDECLARE @OLD VARCHAR(10)\r\nSET NOCOUNT ON\r\n"
             "DECLARE C CURSOR LOCAL FORWARD_ONLY STATIC FOR SELECT I.A, D.B %1\r\n"
             "BEGIN\r\nOPEN C\r\nFETCH NEXT FROM C INTO @A, @OLD\r\nWHILE @@FETCH_STATUS = 0\r\nBEGIN\r\n"
             "/* skip the big ones */\r\nIF @A > 5\r\nBEGIN\r\nGOTO SKIPLINE\r\nEND\r\n"
             "INSERT INTO DOCSADM.L (X, Y) VALUES (@A, @OLD)\r\nSKIPLINE:\r\nFETCH NEXT FROM C INTO @A, "
             "@OLD\r\n"
             "END\r\nCLOSE C\r\nEND\r\nDEALLOCATE C\r\n")
      .arg(from);
}

TEST_F(Triggers, SqlServerCursorTriggerSkipsOnlyWhatTheTestSaysIsTrue) {
  Start(Engine::SqlServer);
  // The LEFT JOIN keeps INSERTED rows that have no DELETED partner, so a plain insert still logs,
  // with @OLD NULL.
  Ok(SqlServerLogTrigger(QStringLiteral("FROM INSERTED I LEFT JOIN DELETED D ON D.A = I.A")));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (3, 'three')"));
  // 7 > 5 is true, so the GOTO skips this row's log insert.
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (7, 'seven')"));
  // Unknown is not true: a NULL is not skipped.
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (NULL, 'none')"));
  // Traced: 3 logs "3|" because there is no old B. 7 is skipped. NULL > 5 is unknown, so that row
  // logs "|". ORDER BY X puts the NULL first, giving "|;3|".
  EXPECT_EQ(Logged(), QStringLiteral("|;3|"));
  Ok(QStringLiteral("UPDATE DOCSADM.T SET B = 'drei' WHERE A = 3"));
  // The update has INSERTED (3, 'drei') and DELETED (3, 'three'). The join on A matches them and
  // @OLD takes the old value.
  EXPECT_EQ(Logged(), QStringLiteral("3|three"));

  // Joined without a condition, a new row meets no DELETED row and the loop never runs.
  Ok(QStringLiteral("DROP TRIGGER DOCSADM.T_LOG"));
  // The cross join pairs each INSERTED row with each DELETED row. An insert has no DELETED rows,
  // so the cursor is empty and the first FETCH ends the loop.
  Ok(SqlServerLogTrigger(QStringLiteral("FROM INSERTED I, DELETED D")));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (4, 'four')"));
  EXPECT_EQ(Logged(), QString());
  Ok(QStringLiteral("UPDATE DOCSADM.T SET B = 'vier' WHERE A = 4"));
  // The update has one row on each side, so the product is the single pair (4, 'four').
  EXPECT_EQ(Logged(), QStringLiteral("4|four"));
}

TEST_F(Triggers, SqlServerCatalogueCreateDropAndSwitch) {
  Start(Engine::SqlServer);
  const QString trigger = QStringLiteral(
      "CREATE TRIGGER T_COPY ON DOCSADM.T AFTER INSERT AS\r\nINSERT INTO DOCSADM.L (X, Y) SELECT A, B "
      "FROM INSERTED;\r\n");
  // Created under its bare name, with one catalogue entry for its single event, INSERT.
  Ok(trigger);
  EXPECT_EQ(Catalogue(), QStringLiteral("T_COPY|DMSIM_TRG_T_COPY_INSERT"));
  // The simulator answers this existence test in the exact form written, with the mask test and
  // the OPTION hint, and counts the new trigger once.
  EXPECT_EQ(Scalar(QStringLiteral(
                "select Count(*) from sysobjects where id = object_id('T_COPY') and sysstat & 0xf = 8 "
                "OPTION (MAXDOP 1)")),
            QStringLiteral("1"));
  // The refused second CREATE leaves the first in place: the next insert logs once, not twice.
  EXPECT_EQ(Run(trigger).ErrorNumber, kErrEngineBase + 1);  // the name is taken
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (1, 'one')"));
  EXPECT_EQ(Logged(), QStringLiteral("1|one"));

  // Disabling goes through the table that owns the trigger, and OBJECTPROPERTY then reports 1.
  Ok(QStringLiteral("ALTER TABLE DOCSADM.T DISABLE TRIGGER T_COPY"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT OBJECTPROPERTY(OBJECT_ID('T_COPY'),'ExecIsTriggerDisabled')")),
            QStringLiteral("1"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (2, 'two')"));
  EXPECT_EQ(Logged(), QString());
  // ALL re-enables every trigger on T, T_COPY among them.
  Ok(QStringLiteral("ALTER TABLE DOCSADM.T ENABLE TRIGGER ALL"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (3, 'three')"));
  EXPECT_EQ(Logged(), QStringLiteral("3|three"));
  // T_COPY is on T, so naming L in the ALTER TABLE is refused.
  EXPECT_NE(Run(QStringLiteral("ALTER TABLE DOCSADM.L DISABLE TRIGGER T_COPY")).ErrorNumber,
            0);  // not its table
  // ALTER TRIGGER ... DISABLE is Oracle's form. Here it is answered with kErrUnsupported, whereas
  // the Oracle test answers SQL Server's form with kErrForeignDialect.
  EXPECT_EQ(Run(QStringLiteral("ALTER TRIGGER T_COPY DISABLE")).ErrorNumber, kErrUnsupported);

  // The test and the DROP, split across CRLF lines, must be taken as one statement that drops only
  // when the trigger exists.
  const QString guarded = QStringLiteral(
      "if exists (select * from sysobjects \r\nwhere id = object_id('T_COPY') \r\nand sysstat & 0xf = 8) "
      "\r\ndrop "
      "trigger T_COPY");
  Ok(guarded);
  EXPECT_EQ(Catalogue(), QString());
  // The test is now false, so the DROP is skipped and no error comes back.
  Ok(guarded);  // nothing left to drop
  // Without the guard, dropping a missing trigger fails, here under its schema-qualified name.
  EXPECT_EQ(Run(QStringLiteral("drop trigger DOCSADM.T_COPY")).ErrorNumber, kErrEngineBase + 1);
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (4, 'four')"));
  EXPECT_EQ(Logged(), QString());
}

TEST_F(Triggers, SqlServerTextsTheEngineWouldNotRunAsMeant) {
  Start(Engine::SqlServer);
  struct Case {
    const char* Name;
    const char* Body;  // after "CREATE TRIGGER X ON DOCSADM.T AFTER INSERT AS\r\n"
    int Error;
  };
  // Every CREATE here must fail. Forms the simulator does not take (PRINT, a WHILE, statements
  // under different IF tests) give kErrUnsupported. Columns or variables that do not resolve give
  // kErrEngineBase + 1.
  const Case cases[] = {
      {"unknown statement", "PRINT 'hello'", kErrUnsupported},
      {"statements under different tests",
       "INSERT INTO DOCSADM.L (X) SELECT A FROM INSERTED\r\nIF (SELECT A FROM INSERTED) > 1 "
       "RETURN\r\nINSERT INTO DOCSADM.L (X) VALUES (0)",
       kErrUnsupported},
      {"a column the table lacks", "INSERT INTO DOCSADM.L (NOPE) SELECT A FROM INSERTED", kErrEngineBase + 1},
      {"a column INSERTED lacks", "INSERT INTO DOCSADM.L (X) SELECT I.NOPE FROM INSERTED I",
       kErrEngineBase + 1},
      {"an undeclared variable", "INSERT INTO DOCSADM.L (X) VALUES (@NOPE)", kErrEngineBase + 1},
      {"a loop", "WHILE 1 = 1 RETURN", kErrUnsupported},
  };
  // Checking the catalogue after each case shows that a refused CREATE leaves nothing behind. That
  // is also what keeps the name X free for the next case.
  for (const Case& c : cases) {
    const Result r =
        Run(QStringLiteral("CREATE TRIGGER X ON DOCSADM.T AFTER INSERT AS\r\n") + QLatin1String(c.Body));
    EXPECT_EQ(r.ErrorNumber, c.Error) << c.Name << ": " << r.ErrorText.toStdString();
    EXPECT_EQ(Catalogue(), QString()) << c.Name;
  }
  // A table that does not exist yet is the server's business at run time, not at creation.
  Ok(QStringLiteral(
      "CREATE TRIGGER X ON DOCSADM.T AFTER INSERT AS\r\nINSERT INTO DOCSADM.LATER (X) SELECT A "
      "FROM INSERTED"));
  // The missing table is not checked at creation, so firing the trigger makes the INSERT on T
  // fail.
  EXPECT_NE(Run(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)")).ErrorNumber, 0);
  Ok(QStringLiteral("CREATE TABLE DOCSADM.LATER (X INT NULL)"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)"));
  // Once LATER exists, the trigger copies the second insert, and the count is 1.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.LATER")), QStringLiteral("1"));
}

TEST_F(Triggers, SqlServerRowCountReadAfterASetStatementIsZero) {
  Start(Engine::SqlServer);
  const QString set = QStringLiteral("SET NOCOUNT ON\r\n");
  const QString check = QStringLiteral("If @@rowcount <> 1\r\nBEGIN\r\nRETURN\r\nEND\r\n");
  const QString copy = QStringLiteral("INSERT INTO DOCSADM.L (X) SELECT A FROM INSERTED\r\n");
  // SET NOCOUNT ON comes before the check. @@ROWCOUNT then reads 0, so 0 <> 1 and the body returns
  // before the copy.
  Ok(QStringLiteral("CREATE TRIGGER LATE_CHECK ON DOCSADM.T AFTER INSERT AS\r\n") + set + check + copy);
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)"));
  EXPECT_EQ(Logged(), QString());
  Ok(QStringLiteral("DROP TRIGGER LATE_CHECK"));
  // With the check first, @@ROWCOUNT still holds 1 from the single-row insert. The copy runs and
  // logs "2|", since B is NULL.
  Ok(QStringLiteral("CREATE TRIGGER EARLY_CHECK ON DOCSADM.T AFTER INSERT AS\r\n") + check + set + copy);
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (2)"));
  EXPECT_EQ(Logged(), QStringLiteral("2|"));
}

// A trigger's body takes the session options a batch takes.
TEST_F(Triggers, SqlServerSessionOptionsInABodyChangeNothing) {
  Start(Engine::SqlServer);
  // SET LANGUAGE is taken in the body like SET NOCOUNT, and the INSERT after it still runs.
  Ok(QStringLiteral(
      "CREATE TRIGGER WITH_OPTIONS ON DOCSADM.T AFTER INSERT AS\r\nSET NOCOUNT ON\r\nSET LANGUAGE "
      "us_english\r\nINSERT INTO DOCSADM.L (X) SELECT A FROM INSERTED\r\n"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)"));
  EXPECT_EQ(Logged(), QStringLiteral("1|"));
}

// SQL Server's CREATE OR ALTER replaces a trigger in one statement, and keeps the old one when the
// new definition is refused (Oracle's form is CREATE OR REPLACE).
TEST_F(Triggers, SqlServerCreateOrAlterReplacesInOneStatement) {
  Start(Engine::SqlServer);
  const QString head =
      QStringLiteral("CREATE OR ALTER TRIGGER DOCSADM.T_COPY ON DOCSADM.T AFTER INSERT AS\r\n");
  // The first run creates the trigger and the second replaces it. The catalogue keeps a single
  // entry, not two.
  Ok(head + QStringLiteral("INSERT INTO DOCSADM.L (X, Y) SELECT A, 'one' FROM INSERTED"));
  Ok(head + QStringLiteral("INSERT INTO DOCSADM.L (X, Y) SELECT A, 'two' FROM INSERTED"));
  EXPECT_EQ(Catalogue(), QStringLiteral("T_COPY|DMSIM_TRG_T_COPY_INSERT"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)"));
  // Only the replacing body runs, so Y reads 'two'.
  EXPECT_EQ(Logged(), QStringLiteral("1|two"));
  EXPECT_EQ(Run(head + QStringLiteral("INSERT INTO DOCSADM.L (X, NOPE) SELECT A, 'three' FROM INSERTED"))
                .ErrorNumber,
            kErrEngineBase + 1);
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (2)"));
  EXPECT_EQ(Logged(), QStringLiteral("2|two"));
}

// A replace names the trigger's table: neither engine moves a trigger of the name from another table,
// and each catalogue tells the table a trigger is on.
TEST_F(Triggers, AReplaceOnAnotherTableIsRefusedAndTheTriggerKeepsItsTable) {
  // For each engine this holds: the library name, a trigger on T, a replace of the same name on L,
  // the query that tells which table a trigger is on, and text expected in the refusal.
  const struct {
    const char* Library;
    const char* OnT;
    const char* OnL;
    const char* TableOf;
    const char* Refusal;
  } cases[] = {
      {"SSLIB",
       "CREATE TRIGGER DOCSADM.T_COPY ON DOCSADM.T AFTER INSERT AS\r\n"
       "INSERT INTO DOCSADM.L (X, Y) SELECT A, B FROM INSERTED",
       "CREATE OR ALTER TRIGGER DOCSADM.T_COPY ON DOCSADM.L AFTER INSERT AS\r\n"
       "INSERT INTO DOCSADM.T (A) SELECT X FROM INSERTED",
       "SELECT P.name FROM sysobjects T, sysobjects P "
       "WHERE T.id = OBJECT_ID('DOCSADM.T_COPY') AND T.xtype = 'TR' AND P.id = T.parent_obj "
       "OPTION (MAXDOP 1)",
       "does not belong to this object"},
      {"ORALIB",
       "CREATE OR REPLACE TRIGGER DOCSADM.T_COPY AFTER INSERT ON DOCSADM.T FOR EACH ROW "
       "BEGIN INSERT INTO DOCSADM.L (X, Y) VALUES (:NEW.A, :NEW.B); END; ",
       "CREATE OR REPLACE TRIGGER DOCSADM.T_COPY AFTER INSERT ON DOCSADM.L FOR EACH ROW "
       "BEGIN INSERT INTO DOCSADM.T (A) VALUES (:NEW.X); END; ",
       "SELECT TABLE_NAME FROM ALL_TRIGGERS WHERE OWNER = 'DOCSADM' AND TRIGGER_NAME = 'T_COPY'",
       "ORA-04095"},
  };
  // Both libraries live in one session, and each pass switches with UseLibrary. The INT and
  // VARCHAR table types are accepted on the Oracle library too.
  StartSession({{QStringLiteral("SSLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Refusal);
    UseLibrary(QLatin1String(c.Library));
    Ok(QStringLiteral("CREATE TABLE DOCSADM.T (A INT NULL, B VARCHAR(10) NULL)"));
    Ok(QStringLiteral("CREATE TABLE DOCSADM.L (X INT NULL, Y VARCHAR(20) NULL)"));
    Ok(QLatin1String(c.OnT));
    // Moving T_COPY onto L is refused by both engines with kErrEngineBase + 1.
    const Result refused = Run(QLatin1String(c.OnL));
    EXPECT_EQ(refused.ErrorNumber, kErrEngineBase + 1);
    EXPECT_TRUE(refused.ErrorText.contains(QLatin1String(c.Refusal))) << refused.ErrorText.toStdString();
    // SQL Server finds the table by joining sysobjects to itself through parent_obj. Oracle reads
    // TABLE_NAME from ALL_TRIGGERS.
    EXPECT_EQ(Scalar(QLatin1String(c.TableOf)), QStringLiteral("T"));
    Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (1, 'one')"));
    // The trigger still copies T into L, so the refused replace changed neither its table nor its
    // body.
    EXPECT_EQ(Logged(), QStringLiteral("1|one"));
    // The trigger's own table takes the replace.
    Ok(QString(QLatin1String(c.OnT))
           .replace(QLatin1String("CREATE TRIGGER"), QLatin1String("CREATE OR ALTER TRIGGER")));
    // The Oracle text holds no "CREATE TRIGGER" substring, so it runs unchanged as a CREATE OR
    // REPLACE. Either way one entry remains.
    EXPECT_EQ(Catalogue(), QStringLiteral("T_COPY|DMSIM_TRG_T_COPY_INSERT"));
  }
}

TEST_F(Triggers, OracleRowTriggerWithWhenCondition) {
  Start(Engine::Oracle);
  // The WHEN condition names NEW without a colon, while the body uses :NEW and :OLD.
  const QString trigger = QStringLiteral(
      "CREATE OR REPLACE TRIGGER DOCSADM.T_LOG\r\nAFTER INSERT OR UPDATE ON DOCSADM.T FOR EACH ROW "
      "WHEN (NEW.B = '' OR NEW.A > 1) BEGIN INSERT INTO DOCSADM.L (X, Y) VALUES (:NEW.A, :OLD.B); END; ");
  Ok(trigger);
  Ok(trigger);  // replaced, not doubled
  // A trigger on two events keeps one catalogue entry, with one name per event.
  EXPECT_EQ(Catalogue(), QStringLiteral("T_LOG|DMSIM_TRG_T_LOG_INSERT,DMSIM_TRG_T_LOG_UPDATE"));
  // '' is NULL on Oracle: the first test is never true.
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (0, '')"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (2, 'b')"));
  // For (0, ''): B = '' is unknown and 0 > 1 is false, so nothing fires. For (2, 'b'): 2 > 1
  // holds, and :OLD.B is NULL on an insert, giving "2|".
  EXPECT_EQ(Logged(), QStringLiteral("2|"));
  Ok(QStringLiteral("UPDATE DOCSADM.T SET B = 'c' WHERE A = 2"));
  // On the update the WHEN condition still holds, and :OLD.B carries the previous 'b'.
  EXPECT_EQ(Logged(), QStringLiteral("2|b"));

  Ok(QStringLiteral("ALTER TRIGGER T_LOG DISABLE"));
  // ALL_TRIGGERS.STATUS reports enabled or disabled.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT STATUS FROM ALL_TRIGGERS WHERE TRIGGER_NAME = 'T_LOG'")),
            QStringLiteral("DISABLED"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (3, 'c')"));
  EXPECT_EQ(Logged(), QString());
  Ok(QStringLiteral("ALTER TRIGGER T_LOG ENABLE"));
  // ALTER TABLE ... DISABLE TRIGGER is SQL Server's form and is refused as a foreign dialect on
  // Oracle.
  EXPECT_EQ(Run(QStringLiteral("ALTER TABLE DOCSADM.T DISABLE TRIGGER T_LOG")).ErrorNumber,
            kErrForeignDialect);
  // Without OR REPLACE, an existing name is refused.
  EXPECT_EQ(Run(QStringLiteral(
                    "CREATE TRIGGER DOCSADM.T_LOG AFTER INSERT ON DOCSADM.T FOR EACH ROW BEGIN NULL; END;"))
                .ErrorNumber,
            kErrEngineBase + 1);  // ORA-04081 without OR REPLACE
  EXPECT_EQ(Run(QStringLiteral("CREATE OR ALTER TRIGGER DOCSADM.T_LOG AFTER INSERT ON DOCSADM.T FOR EACH ROW "
                               "BEGIN NULL; END;"))
                .ErrorNumber,
            kErrForeignDialect);
  Ok(QStringLiteral("drop trigger DOCSADM.T_LOG"));
  // A second DROP finds nothing to drop and fails.
  EXPECT_EQ(Run(QStringLiteral("drop trigger DOCSADM.T_LOG")).ErrorNumber, kErrEngineBase + 1);
}

TEST_F(Triggers, OracleRulesTheTextsMustKeep) {
  Start(Engine::Oracle);
  const QString head =
      QStringLiteral("CREATE OR REPLACE TRIGGER DOCSADM.X AFTER INSERT ON DOCSADM.T FOR EACH ROW ");
  // Sub-queries and bind variables in the WHEN condition: the CREATE fails, nothing is made.
  for (const char* when : {"WHEN (NEW.A IN (SELECT X FROM DOCSADM.L)) ", "WHEN (:NEW.A > 1) "}) {
    const Result r =
        Run(head + QLatin1String(when) + QStringLiteral("BEGIN INSERT INTO DOCSADM.L (X) VALUES (1); END;"));
    EXPECT_EQ(r.ErrorNumber, kErrEngineBase + 1) << when;
    EXPECT_TRUE(r.ErrorText.contains(QLatin1String("ORA-"))) << r.ErrorText.toStdString();
  }
  EXPECT_EQ(Catalogue(), QString());

  // A row trigger that changes its own table: made, but every insert that fires it fails.
  Ok(head + QStringLiteral("BEGIN UPDATE DOCSADM.T SET B = 'x' WHERE A = :NEW.A; END;"));
  Result r = Run(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)"));
  EXPECT_NE(r.ErrorNumber, 0);
  EXPECT_TRUE(r.ErrorText.contains(QLatin1String("ORA-04091"))) << r.ErrorText.toStdString();
  // A count of 0 shows the triggering insert was undone along with the failed trigger.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.T")), QStringLiteral("0"));

  // A trigger that does not compile: created with an error, invalid when it fires.
  r = Run(head + QStringLiteral("BEGIN INSERT INTO DOCSADM.L (NOPE) VALUES (1); END;"));
  EXPECT_EQ(r.ErrorNumber, kErrEngineBase + 1);
  EXPECT_TRUE(r.ErrorText.contains(QLatin1String("ORA-24344"))) << r.ErrorText.toStdString();
  // Enablement and validity are separate. The trigger stays ENABLED in ALL_TRIGGERS while
  // ALL_OBJECTS marks it INVALID.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT STATUS FROM ALL_TRIGGERS WHERE TRIGGER_NAME = 'X'")),
            QStringLiteral("ENABLED"));
  const QString validity = QStringLiteral(
      "SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = 'DOCSADM' AND OBJECT_NAME = 'X' AND OBJECT_TYPE = 'TRIGGER'");
  EXPECT_EQ(Scalar(validity), QStringLiteral("INVALID"));
  // Firing the invalid trigger fails with ORA-04098.
  r = Run(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)"));
  EXPECT_TRUE(r.ErrorText.contains(QLatin1String("ORA-04098"))) << r.ErrorText.toStdString();
  // A replace that compiles makes it valid again.
  Ok(head + QStringLiteral("BEGIN INSERT INTO DOCSADM.L (X) VALUES (1); END;"));
  EXPECT_EQ(Scalar(validity), QStringLiteral("VALID"));
  // The table's own status stays VALID throughout the trigger's changes.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT STATUS FROM ALL_OBJECTS WHERE OBJECT_NAME = 'T' AND OBJECT_TYPE = 'TABLE'")),
            QStringLiteral("VALID"));
  Ok(QStringLiteral("drop trigger DOCSADM.X"));
  // After the DROP the validity query finds no row and reads as empty text.
  EXPECT_EQ(Scalar(validity), QString());
  // With no trigger left, the insert goes through.
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)"));
}

TEST_F(Triggers, OracleCompoundTriggerWorksItsOwnTableAfterTheStatement) {
  Start(Engine::Oracle);
  // The row section collects each positive :NEW.A into ITEMS. The statement section then sets B to
  // 'done' where B is NULL, and logs 'marked' only when SQL%ROWCOUNT shows a row changed. Updating
  // T there is allowed, unlike the row trigger in the test above.
  Ok(QStringLiteral(
      "CREATE OR REPLACE TRIGGER DOCSADM.T_MARK\r\nFOR INSERT ON DOCSADM.T COMPOUND TRIGGER TYPE "
      "ID_LIST IS TABLE OF NUMBER INDEX BY PLS_INTEGER; ITEMS ID_LIST; AFTER EACH ROW IS BEGIN IF "
      ":NEW.A > 0 THEN ITEMS(ITEMS.COUNT + 1) := :NEW.A; END IF; END AFTER EACH ROW; AFTER "
      "STATEMENT IS BEGIN FOR I IN 1 .. ITEMS.COUNT LOOP UPDATE DOCSADM.T SET B = 'done' "
      "WHERE A = ITEMS(I) AND B IS NULL; IF SQL%ROWCOUNT > 0 THEN INSERT INTO DOCSADM.L (X, Y) "
      "VALUES (ITEMS(I), 'marked'); END IF; END LOOP; END AFTER STATEMENT; END; "));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (5)"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (6, 'x')"));
  Ok(QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (-1)"));
  // Traced: 5 is collected, its NULL B becomes 'done' and 5 is logged. 6 is collected, but B is
  // 'x', so 0 rows change and nothing is logged. -1 is never collected.
  EXPECT_EQ(Logged(), QStringLiteral("5|marked"));
  const Result rows = Run(QStringLiteral("SELECT A, B FROM DOCSADM.T ORDER BY A"));
  // Ordered by A, the rows are -1 (B still NULL), 5 ('done') and 6 ('x').
  EXPECT_EQ(rows.Value(0, 1), QString());
  EXPECT_EQ(rows.Value(1, 1), QStringLiteral("done"));
  EXPECT_EQ(rows.Value(2, 1), QStringLiteral("x"));
  // The row section may not read its own table, and :NEW does not exist after the statement.
  EXPECT_NE(
      Run(QStringLiteral("CREATE OR REPLACE TRIGGER DOCSADM.T_BAD FOR INSERT ON DOCSADM.T COMPOUND TRIGGER "
                         "AFTER STATEMENT IS BEGIN INSERT INTO DOCSADM.L (X) VALUES (:NEW.A); END AFTER "
                         "STATEMENT; END;"))
          .ErrorNumber,
      0);
}

TEST_F(Triggers, WholeNumberCastsAsSqlServerMakesThem) {
  Start(Engine::SqlServer);
  struct Case {
    const char* Expression;
    const char* Value;  // nullptr: the statement fails
  };
  // An empty Value means a NULL result. '5.0' and 'x' are not whole numbers, so TRY_CAST gives
  // NULL. A cast of 2.7 or -2.7 truncates toward zero. 99999999999 exceeds INT's 2147483647, so
  // TRY_CAST gives NULL, but BIGINT holds it. 300 exceeds TINYINT's 255, so the CAST fails.
  const Case cases[] = {
      {"TRY_CAST('5' AS INT)", "5"},       {"TRY_CAST(' 7 ' AS INT)", "7"},
      {"TRY_CAST('5.0' AS INT)", ""},      {"TRY_CAST('x' AS INT)", ""},
      {"TRY_CAST(NULL AS INT)", ""},       {"CAST('' AS INT)", "0"},
      {"CAST(2.7 AS INT)", "2"},           {"CAST(-2.7 AS INTEGER)", "-2"},
      {"CAST('x' AS INT)", nullptr},       {"TRY_CAST('99999999999' AS INT)", ""},
      {"CAST('300' AS TINYINT)", nullptr}, {"CAST('99999999999' AS BIGINT)", "99999999999"},
  };
  for (const Case& c : cases) {
    // The SQL Server dialect takes a SELECT with no FROM.
    const Result r = Run(QStringLiteral("SELECT ") + QLatin1String(c.Expression));
    if (!c.Value) {
      EXPECT_NE(r.ErrorNumber, 0) << c.Expression;
      continue;
    }
    EXPECT_EQ(r.ErrorNumber, 0) << c.Expression << ": " << r.ErrorText.toStdString();
    EXPECT_EQ(r.Value(), QLatin1String(c.Value)) << c.Expression;
  }
}

TEST_F(Triggers, OracleToDateReadsTheFormatModel) {
  Start(Engine::Oracle);
  struct Case {
    const char* Expression;
    const char* Value;  // nullptr: the statement fails
  };
  // With the clock pinned in 2026, RR reads 49 as 2049 and 50 as 1950. 'YYYY' alone takes the
  // clock's month, December, and day 1. 31 February and trailing text both fail.
  const Case cases[] = {
      {"TO_DATE(NULL, 'YYYY')", ""},
      {"TO_DATE('05-Aug-2020', 'DD-MON-RRRR')", "2020-08-05 00:00:00"},
      {"TO_DATE('2020', 'YYYY')", "2020-12-01 00:00:00"},  // Oracle takes the current month
      {"TO_DATE('01-JAN-49', 'DD-MON-RR')", "2049-01-01 00:00:00"},
      {"TO_DATE('01-JAN-50', 'DD-MON-RR')", "1950-01-01 00:00:00"},
      {"TO_DATE('2020/08/05 14:05:09', 'YYYY/MM/DD HH24:MI:SS')", "2020-08-05 14:05:09"},
      {"TO_DATE('05 August 2020 02:05 PM', 'DD MONTH YYYY HH:MI AM')", "2020-08-05 14:05:00"},
      {"TO_DATE('31-02-2020', 'DD-MM-YYYY')", nullptr},
      {"TO_DATE('05-Aug-2020 extra', 'DD-MON-YYYY')", nullptr},
  };
  for (const Case& c : cases) {
    // The Oracle dialect needs FROM DUAL.
    const Result r =
        Run(QStringLiteral("SELECT ") + QLatin1String(c.Expression) + QStringLiteral(" FROM DUAL"));
    if (!c.Value) {
      EXPECT_NE(r.ErrorNumber, 0) << c.Expression;
      continue;
    }
    EXPECT_EQ(r.ErrorNumber, 0) << c.Expression << ": " << r.ErrorText.toStdString();
    EXPECT_EQ(r.Value(), QLatin1String(c.Value)) << c.Expression;
  }
}

}  // namespace
}  // namespace amb::dmsim::test
