/*
 * Checks the SQL layer against a library fixture. The literal helpers escape texts, LIKE patterns
 * and days. RunSQL rewrites each statement for the bound engine before the SQL object receives it,
 * logs the statement and its outcome, and leaves a result that SqlValue, SqlNumber and SqlNextRow
 * read. Fixture tests start a session on one library and bind it. They then compare what
 * StatementsSince reports after a StatementMark, or the log lines, with expected texts. Version,
 * compatibility level, the verbose flag in ui.checks and the clock all sit on shared objects and
 * are set just before the runs that read them.
 */
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "common/SettingsStore.h"
#include "common/TextSemantics.h"
#include "common/sql/QuietLogging.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

using namespace amb;
using amb::test::Engine;

namespace {

// FixSQLText trims outer blanks and doubles each apostrophe, so the text can sit inside one
// literal. Each line-break character becomes a blank, so "two\r\nlines" keeps two blanks, while
// "\r\n tail" loses its breaks to the trim. Once its apostrophe is doubled, the statement-like
// input stays wholly inside the literal.
TEST(SqlLiterals, FixSqlTextMakesValuesSafeBetweenApostrophes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  O'Brien  ", "O''Brien"},
      {"two\r\nlines", "two  lines"},
      {"one\nbreak", "one break"},
      {"   ", ""},
      {"", ""},
      {"'", "''"},
      {"Robert'); DROP TABLE PROFILE;--", "Robert''); DROP TABLE PROFILE;--"},
      {"\r\n tail", "tail"},
  };
  // Streaming c.in names the failing input, since several cases share one EXPECT.
  for (const auto& c : cases)
    EXPECT_EQ(FixSQLText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Only an opening bracket is escaped, written as "[[]". Closing brackets, %, _, apostrophes and
// outer blanks pass through unchanged, and a null QString stays null.
TEST(SqlLiterals, EscapeLikeTextEscapesOnlyOpeningBrackets) {
  EXPECT_EQ(EscapeLikeText(QStringLiteral("A [B] [C")), QStringLiteral("A [[]B] [[]C"));
  EXPECT_EQ(EscapeLikeText(QStringLiteral(" 50%_x' ")), QStringLiteral(" 50%_x' "));
  EXPECT_EQ(EscapeLikeText(QString()), QString());
}

// Engine code 10 gets a quoted ISO day with the year padded to four digits, so year 999 gives
// '0999-01-02'. Code 2 gets a TO_DATE call with a DD-Mon-YYYY text and the DD-MON-RRRR mask.
TEST(SqlLiterals, ADayIsWrittenAsEachEngineReadsIt) {
  const struct {
    QDate Day;
    int Engine;
    const char* Literal;
  } cases[] = {
      {QDate(2026, 3, 9), 10, "'2026-03-09'"},
      {QDate(1999, 12, 31), 10, "'1999-12-31'"},
      {QDate(999, 1, 2), 10, "'0999-01-02'"},
      {QDate(2026, 3, 9), 2, "TO_DATE('09-Mar-2026', 'DD-MON-RRRR')"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DayLiteral(c.Day, c.Engine), QString::fromUtf8(c.Literal)) << c.Literal;
}

class SqlRunnerTest : public test::LibraryFixture {
 protected:
  // The bound label is what the log's first line names, so LogsStatementAndOutcome expects
  // "Executing MSSQL 2016 SQL Instruction on MAINLIB".
  void StartOn(Engine engine) {
    StartSession({{QStringLiteral("MAINLIB"), engine}});
    Bind(QStringLiteral("MAINLIB"),
         engine == Engine::Oracle ? QStringLiteral("Oracle") : QStringLiteral("MSSQL 2016"));
  }

  // What the SQL object received for one RunSQL.
  QString Sent(const QString& statement) {
    // The mark is taken before RunSQL so that only this call's statements count. Zero or several
    // statements give a "<n statements>" text that no single expected statement can match.
    const size_t mark = StatementMark();
    EXPECT_TRUE(RunSQL(state, statement));
    const QStringList sent = StatementsSince(mark);
    return sent.size() == 1 ? sent.front() : QStringLiteral("<%1 statements>").arg(sent.size());
  }
};

// Version and level are written to state.Library before each run. Only the SQL Server cases read
// them, and the Oracle cases leave them empty.
struct RewriteCase {
  const char* name;
  const char* version;
  const char* level;
  const char* in;
  const char* sent;
};

// On SQL Server, "[OWNER]" in any case becomes DOCSADM outside literals and comments, SYSDATE
// becomes GETUTCDATE(), and CAST('' becomes CAST(NULL. The same happens to "[OWNER].WG_" in upper
// case, which goes to dbo.
TEST_F(SqlRunnerTest, SqlServerRewritesOwnerAndHint) {
  StartOn(Engine::SqlServer);
  // The hint is added only when SELECT opens the text at its first character, is not SELECT INTO,
  // and no OPTION (MAXDOP 1) already stands outside a literal. TRY_CAST falls back to CAST when
  // the version is 10.50 or the level is 100. A trailing line comment gets "\r\n" before the hint
  // so the hint is not commented out, and a lone trailing apostrophe gets its partner.
  const RewriteCase cases[] = {
      {"owner and hint", "13.0.5026.0", "130", "SELECT COUNT(*) FROM [OWNER].PROFILE",
       "SELECT COUNT(*) FROM DOCSADM.PROFILE OPTION (MAXDOP 1)"},
      {"owner in any case, lower-case select", "13.0.5026.0", "130", "select count(*) from [owner].PROFILE",
       "select count(*) from DOCSADM.PROFILE OPTION (MAXDOP 1)"},
      {"sysdate", "13.0.5026.0", "130", "SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE CREATION_DATE > SYSDATE",
       "SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE CREATION_DATE > GETUTCDATE() OPTION (MAXDOP 1)"},
      {"sysdate inside a value stays", "13.0.5026.0", "130",
       "UPDATE [OWNER].FOLDER SET DESCRIPTION = 'SYSDATE review' WHERE 1 = 0",
       "UPDATE DOCSADM.FOLDER SET DESCRIPTION = 'SYSDATE review' WHERE 1 = 0"},
      {"no hint on update", "13.0.5026.0", "130", "UPDATE [OWNER].FOLDER SET PATH = PATH WHERE 1 = 0",
       "UPDATE DOCSADM.FOLDER SET PATH = PATH WHERE 1 = 0"},
      {"no hint after a blank", "13.0.5026.0", "130", " SELECT COUNT(*) FROM [OWNER].PROFILE",
       " SELECT COUNT(*) FROM DOCSADM.PROFILE"},
      {"no hint after a line break", "13.0.5026.0", "130", "\r\nSELECT COUNT(*) FROM [OWNER].PROFILE",
       "\r\nSELECT COUNT(*) FROM DOCSADM.PROFILE"},
      {"no hint on select into", "13.0.5026.0", "130", "SELECT INTO X", "SELECT INTO X"},
      {"hint already there in any case", "13.0.5026.0", "130",
       "SELECT COUNT(*) FROM [OWNER].PROFILE option (maxdop 1)",
       "SELECT COUNT(*) FROM DOCSADM.PROFILE option (maxdop 1)"},
      {"try_cast kept", "13.0.5026.0", "130",
       "UPDATE [OWNER].PROFILE SET STATUS = TRY_CAST('0' AS INT) WHERE 1 = 0",
       "UPDATE DOCSADM.PROFILE SET STATUS = TRY_CAST('0' AS INT) WHERE 1 = 0"},
      {"try_cast on an old version", "10.50.6000.34", "130",
       "UPDATE [OWNER].PROFILE SET STATUS = TRY_CAST('0' AS INT) WHERE 1 = 0",
       "UPDATE DOCSADM.PROFILE SET STATUS = CAST('0' AS INT) WHERE 1 = 0"},
      {"try_cast on an old level", "13.0.5026.0", "100",
       "UPDATE [OWNER].PROFILE SET STATUS = TRY_CAST('0' AS INT) WHERE 1 = 0",
       "UPDATE DOCSADM.PROFILE SET STATUS = CAST('0' AS INT) WHERE 1 = 0"},
      {"empty cast", "13.0.5026.0", "130", "UPDATE [OWNER].PROFILE SET STATUS = CAST('' AS INT) WHERE 1 = 0",
       "UPDATE DOCSADM.PROFILE SET STATUS = CAST(NULL AS INT) WHERE 1 = 0"},
      {"workgroup tables are dbo's", "13.0.5026.0", "130", "DELETE FROM [OWNER].WG_X WHERE 1 = 0",
       "DELETE FROM dbo.WG_X WHERE 1 = 0"},
      {"lower-case wg is the owner's", "13.0.5026.0", "130", "DELETE FROM [OWNER].wg_x WHERE 1 = 0",
       "DELETE FROM DOCSADM.wg_x WHERE 1 = 0"},
      {"braced owner outside a value becomes the placeholder", "13.0.5026.0", "130",
       "UPDATE [OWNER].FOLDER SET DESCRIPTION = DESCRIPTION WHERE PATH = {owner}",
       "UPDATE DOCSADM.FOLDER SET DESCRIPTION = DESCRIPTION WHERE PATH = [OWNER]"},
      {"braced owner inside a value stays", "13.0.5026.0", "130",
       "UPDATE [OWNER].FOLDER SET DESCRIPTION = 'Birch {owner} Co' WHERE 1 = 0",
       "UPDATE DOCSADM.FOLDER SET DESCRIPTION = 'Birch {owner} Co' WHERE 1 = 0"},
      {"comments are sent as written", "13.0.5026.0", "130",
       "/* [OWNER] SYSDATE {OWNER} */ DELETE FROM [OWNER].FOLDER WHERE 1 = 0 -- [owner] CAST('' AS \r\nAND 1 "
       "= 1",
       "/* [OWNER] SYSDATE {OWNER} */ DELETE FROM DOCSADM.FOLDER WHERE 1 = 0 -- [owner] CAST('' AS \r\nAND 1 "
       "= 1"},
      {"hint inside a value is no hint", "13.0.5026.0", "130",
       "SELECT COUNT(*) FROM [OWNER].FOLDER WHERE DESCRIPTION = ' OPTION (MAXDOP 1)'",
       "SELECT COUNT(*) FROM DOCSADM.FOLDER WHERE DESCRIPTION = ' OPTION (MAXDOP 1)' OPTION (MAXDOP 1)"},
      {"hint after a closing line comment", "13.0.5026.0", "130",
       "SELECT COUNT(*) FROM [OWNER].FOLDER -- all",
       "SELECT COUNT(*) FROM DOCSADM.FOLDER -- all\r\n OPTION (MAXDOP 1)"},
      {"an apostrophe that closes a value needs no partner", "13.0.5026.0", "130",
       "SELECT COUNT(*) FROM [OWNER].PEOPLE WHERE FULL_NAME = 'Total ='",
       "SELECT COUNT(*) FROM DOCSADM.PEOPLE WHERE FULL_NAME = 'Total =' OPTION (MAXDOP 1)"},
      {"owner inside a value stays", "13.0.5026.0", "130",
       "UPDATE [OWNER].FOLDER SET DESCRIPTION = 'Owner [OWNER] Ltd' WHERE DESCRIPTION <> '[owner]X'",
       "UPDATE DOCSADM.FOLDER SET DESCRIPTION = 'Owner [OWNER] Ltd' WHERE DESCRIPTION <> '[owner]X'"},
      {"an apostrophe in a comment opens no value", "13.0.5026.0", "130",
       "/* isn't queued */ DELETE FROM [OWNER].FOLDER WHERE 1 = 0 -- it's\r\nAND 1 = [OWNER].X",
       "/* isn't queued */ DELETE FROM DOCSADM.FOLDER WHERE 1 = 0 -- it's\r\nAND 1 = DOCSADM.X"},
      {"closing quote", "13.0.5026.0", "130", "SELECT COUNT(*) FROM [OWNER].PEOPLE WHERE USER_ID = '",
       "SELECT COUNT(*) FROM DOCSADM.PEOPLE WHERE USER_ID = '' OPTION (MAXDOP 1)"},
      {"closing quote without blank", "13.0.5026.0", "130",
       "SELECT COUNT(*) FROM [OWNER].PEOPLE WHERE USER_ID='",
       "SELECT COUNT(*) FROM DOCSADM.PEOPLE WHERE USER_ID='' OPTION (MAXDOP 1)"},
  };
  // The state keeps the last version and level, so every case sets both rather than relying on the
  // case before it.
  for (const auto& c : cases) {
    state.Library.DatabaseVersion = QString::fromLatin1(c.version);
    state.Library.DatabaseCompatibilityLevel = QString::fromLatin1(c.level);
    EXPECT_EQ(Sent(QString::fromLatin1(c.in)).toStdString(), c.sent) << c.name;
  }
}

// On Oracle, " <> " with blanks on both sides becomes " != ", while "<>" without them stays.
// Upper-case GETUTCDATE() becomes SYSDATE, and <> '' becomes != ' ' so it compares against a
// blank. TO_DATE('' becomes TO_DATE(NULL, no hint is ever added, and '''' is read as a literal
// holding one apostrophe.
TEST_F(SqlRunnerTest, OracleRewritesDialectAndNeverHints) {
  StartOn(Engine::Oracle);
  const RewriteCase cases[] = {
      {"not equal", "", "", "SELECT COUNT(*) FROM [OWNER].PROFILE WHERE STATUS <> 1",
       "SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE STATUS != 1"},
      {"not equal without blanks stays", "", "", "SELECT COUNT(*) FROM [OWNER].PROFILE WHERE STATUS<>1",
       "SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE STATUS<>1"},
      {"getutcdate", "", "", "UPDATE [OWNER].FOLDER SET LAST_EDIT = GETUTCDATE() WHERE 1 = 0",
       "UPDATE DOCSADM.FOLDER SET LAST_EDIT = SYSDATE WHERE 1 = 0"},
      {"getutcdate in lower case stays", "", "", "SELECT getutcdate() FROM DUAL",
       "SELECT getutcdate() FROM DUAL"},
      {"getutcdate inside a value stays", "", "", "SELECT 'GETUTCDATE()' FROM DUAL",
       "SELECT 'GETUTCDATE()' FROM DUAL"},
      {"lone apostrophe between blanks is a value", "", "",
       "SELECT COUNT(*) FROM [OWNER].PEOPLE WHERE FULL_NAME = '''' OR 1 = 0",
       "SELECT COUNT(*) FROM DOCSADM.PEOPLE WHERE FULL_NAME = '''' OR 1 = 0"},
      {"lone apostrophe without a blank before", "", "",
       "SELECT COUNT(*) FROM [OWNER].PEOPLE WHERE FULL_NAME ='''' OR 1 = 0",
       "SELECT COUNT(*) FROM DOCSADM.PEOPLE WHERE FULL_NAME ='''' OR 1 = 0"},
      {"not empty", "", "", "SELECT COUNT(*) FROM [OWNER].PEOPLE WHERE FULL_NAME <> '' AND 1 = 0",
       "SELECT COUNT(*) FROM DOCSADM.PEOPLE WHERE FULL_NAME != ' ' AND 1 = 0"},
      {"empty date", "", "", "SELECT TO_DATE('','YYYY') FROM DUAL", "SELECT TO_DATE(NULL,'YYYY') FROM DUAL"},
      {"sysdate stays", "", "", "SELECT SYSDATE FROM DUAL", "SELECT SYSDATE FROM DUAL"},
      {"owner", "", "", "SELECT COUNT(*) FROM [Owner].PROFILE", "SELECT COUNT(*) FROM DOCSADM.PROFILE"},
      {"rewritten forms inside values stay", "", "",
       "UPDATE [OWNER].PEOPLE SET FULL_NAME = 'Smith '''' Jones', LOCATION = 'a != '''' b <> c' "
       "WHERE FULL_NAME <> ' TO_DATE('''', ' AND USER_ID <> '' ",
       "UPDATE DOCSADM.PEOPLE SET FULL_NAME = 'Smith '''' Jones', LOCATION = 'a != '''' b <> c' "
       "WHERE FULL_NAME != ' TO_DATE('''', ' AND USER_ID != ' ' "},
      {"comments are sent as written", "", "",
       "SELECT 1 /* a <> b GETUTCDATE() */ FROM DUAL -- x != '' \nWHERE 1 <> 2",
       "SELECT 1 /* a <> b GETUTCDATE() */ FROM DUAL -- x != '' \nWHERE 1 != 2"},
      {"lone apostrophes side by side are values", "", "", "SELECT 1 FROM DUAL WHERE 'a' IN ( '''' , '''' )",
       "SELECT 1 FROM DUAL WHERE 'a' IN ( '''' , '''' )"},
  };
  // Oracle needs no version or level, so they are not set here.
  for (const auto& c : cases) EXPECT_EQ(Sent(QString::fromLatin1(c.in)).toStdString(), c.sent) << c.name;
}

class SqlRunnerValues : public SqlRunnerTest, public ::testing::WithParamInterface<Engine> {};

// Each value holds a text the runner rewrites in code; written, found and read back through RunSQL
// it stays itself. The search ends in the value's literal, as a statement built from a name does.
TEST_P(SqlRunnerValues, ValuesHoldingRewrittenTextsAreStoredAsWritten) {
  // Each value is run on both engines.
  StartOn(GetParam());
  // Version 10.50 with level 100 turns on the TRY_CAST-to-CAST rewrite, so the "TRY_CAST(1 AS
  // INT)" value also shows that a literal escapes that rewrite.
  state.Library.DatabaseVersion = QStringLiteral("10.50.6000.34");
  state.Library.DatabaseCompatibilityLevel = QStringLiteral("100");
  // Each value carries text that some rewrite changes outside literals: owner placeholders,
  // dialect operators, date functions, casts, comment marks, the hint, or bare apostrophes.
  const char* const values[] = {"Smith '' Jones",
                                "Cobalt [OWNER] != '' 100%_",
                                "Birch {owner} Co",
                                "Oak [OWNER] Co",
                                "Elm [owner].WG_ Co",
                                "a <> b",
                                "x != ' y",
                                "GETUTCDATE() SYSDATE",
                                "TRY_CAST(1 AS INT)",
                                "CAST('' AS INT)",
                                "TO_DATE('', 'Y')",
                                "Total =",
                                "/* note */ -- line",
                                "X OPTION (MAXDOP 1)",
                                "'",
                                "''",
                                "' '"};
  for (const char* raw : values) {
    const QString value = QString::fromUtf8(raw);
    // QuotedSqlText builds the literal that is used both in the UPDATE and in the WHERE of the
    // search.
    const QString literal = QuotedSqlText(value);
    SCOPED_TRACE(literal.toStdString());
    // Exactly one row changes, JSMITH's, so the UPDATE reached the database with its literal
    // intact.
    EXPECT_EQ(
        RunChange(
            state,
            QStringLiteral("UPDATE [OWNER].PEOPLE SET FULL_NAME = %1 WHERE USER_ID = 'JSMITH'").arg(literal)),
        1);
    // The search finds JSMITH only if the literal at the statement's end was sent unchanged, which
    // is where the closing-quote repair and the hint look.
    EXPECT_EQ(
        RunForValue(state, QStringLiteral("SELECT USER_ID FROM [OWNER].PEOPLE WHERE FULL_NAME = ") + literal)
            .toStdString(),
        "JSMITH");
    // The read-back is compared with StoredSqlText(value), the form the test expects the column to
    // hold.
    EXPECT_EQ(
        RunForValue(state, QStringLiteral("SELECT FULL_NAME FROM [OWNER].PEOPLE WHERE USER_ID = 'JSMITH'"))
            .toStdString(),
        StoredSqlText(value).toStdString());
  }
}

// Each kind of cell read as a text and as a number: a whole number beyond a double's exact range
// reads as the nearest double, a text as Val reads it, a NULL as empty and 0.
TEST_P(SqlRunnerValues, CellsReadAsTextsAndNumbers) {
  // 9007199254740993 is one past 2^53, so its nearest double is 9007199254740992. Likewise
  // -9223372036854775807 reads as -2^63. For ' 12 5x', the inner blank is skipped and reading
  // stops at the letter, giving 125.
  StartOn(GetParam());
  const struct {
    const char* Expression;
    const char* Text;
    double Number;
  } cases[] = {
      {"42", "42", 42},
      {"-7", "-7", -7},
      {"9007199254740993", "9007199254740993", 9007199254740992.0},
      {"-9223372036854775807", "-9223372036854775807", -9223372036854775807.0},
      {"2.5", "2.5", 2.5},
      {"' 12 5x'", " 12 5x", 125},
      {"'abc'", "abc", 0},
      {"NULL", "", 0},
  };
  // On Oracle a bare SELECT needs FROM DUAL.
  const QString from = GetParam() == Engine::Oracle ? QStringLiteral(" FROM DUAL") : QString();
  for (const auto& c : cases) {
    // ASSERT stops the case if the statement fails, so no later read sees an older result.
    ASSERT_TRUE(RunSQL(state, QStringLiteral("SELECT ") + QString::fromLatin1(c.Expression) + from));
    EXPECT_EQ(SqlValue(state), QString::fromLatin1(c.Text)) << c.Expression;
    EXPECT_EQ(SqlNumber(state), c.Number) << c.Expression;
    // Releasing the result after each case means every SqlValue and SqlNumber reads only its own
    // statement's row.
    ReleaseSqlResults(state);
  }
}

// The name generator gives readable suite names instead of parameter indexes.
INSTANTIATE_TEST_SUITE_P(BothEngines, SqlRunnerValues, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

// The expected log is the header, the statement as sent, the outcome lines and a dash line. UPDATE
// and CREATE report "1 row(s) processed", and a SELECT with rows reports how many were "returned".
// A DELETE that matches nothing reports nothing changed, and a SELECT with no rows reports plain
// success. COUNT(*) also logs its value.
TEST_F(SqlRunnerTest, LogsStatementAndOutcome) {
  StartOn(Engine::SqlServer);
  const struct {
    const char* statement;
    std::vector<const char*> lines;  // after the statement line
  } cases[] = {
      {"UPDATE [OWNER].PEOPLE SET FULL_NAME = FULL_NAME WHERE USER_ID = 'JSMITH'",
       {"SQL Instruction Executed Successfully on MAINLIB with 1 row(s) processed."}},
      {"SELECT USER_ID FROM [OWNER].PEOPLE WHERE USER_ID IN ('JSMITH', 'ALEE')",
       {"SQL Instruction Executed Successfully on MAINLIB with 2 row(s) returned."}},
      {"DELETE FROM [OWNER].PEOPLE WHERE USER_ID = 'NOBODY'",
       {"SQL Instruction Executed with nothing added or changed in library MAINLIB"}},
      {"SELECT USER_ID FROM [OWNER].PEOPLE WHERE 1 = 0",
       {"SQL Instruction Executed Successfully on MAINLIB"}},
      {"SELECT COUNT(*) FROM [OWNER].PEOPLE WHERE USER_ID <> 'JSMITH'",
       {"SQL Instruction Executed Successfully on MAINLIB with 1 row(s) returned.", "SQL Results: 4"}},
      {"SELECT COUNT(*) FROM [OWNER].PEOPLE WHERE 1 = 0",
       {"SQL Instruction Executed Successfully on MAINLIB with 1 row(s) returned.", "SQL Results: 0"}},
      {"CREATE TABLE [OWNER].SCRATCH (A INT NULL)",
       {"SQL Instruction Executed Successfully on MAINLIB with 1 row(s) processed."}},
  };
  for (const auto& c : cases) {
    // The log is cleared so that only this case's lines are compared.
    ClearLog();
    const size_t mark = StatementMark();
    ASSERT_TRUE(RunSQL(state, QString::fromLatin1(c.statement)));
    // The second line comes from StatementsSince rather than being written out, so this test
    // checks logging, not rewriting.
    QStringList expected{QStringLiteral("Executing MSSQL 2016 SQL Instruction on MAINLIB"),
                         StatementsSince(mark).value(0)};
    for (const char* line : c.lines) expected << QString::fromLatin1(line);
    expected << DashLine();
    EXPECT_EQ(LogLines(), expected) << c.statement;
  }
}

// Right after RunSQL, SqlValue reads the first row. SqlNextRow returns 1 when it moves onto
// another row and 0 once past the last.
TEST_F(SqlRunnerTest, PositionsOnTheFirstRowOfAQuery) {
  StartOn(Engine::SqlServer);
  RunSQL(state,
         QStringLiteral(
             "SELECT USER_ID FROM [OWNER].PEOPLE WHERE USER_ID IN ('ALEE', 'TBROWN') ORDER BY USER_ID"));
  EXPECT_EQ(SqlValue(state), QStringLiteral("ALEE"));
  EXPECT_EQ(SqlNextRow(state), 1);
  EXPECT_EQ(SqlValue(state), QStringLiteral("TBROWN"));
  EXPECT_EQ(SqlNextRow(state), 0);
}

// An empty statement returns false, sends and logs nothing, and leaves the earlier result
// readable.
TEST_F(SqlRunnerTest, EmptyStatementKeepsThePreviousResult) {
  StartOn(Engine::SqlServer);
  RunSQL(state, QStringLiteral("SELECT USER_ID FROM [OWNER].PEOPLE WHERE USER_ID = 'ALEE'"));
  ClearLog();
  const size_t mark = StatementMark();
  EXPECT_FALSE(RunSQL(state, QString()));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  EXPECT_TRUE(LogText().isEmpty());
  EXPECT_EQ(SqlValue(state), QStringLiteral("ALEE"));
}

// Leading bracketed tags are stripped from the error text and the rest goes in parentheses. A
// bracket later in the text, as in 'a]b', stays. A text of tags only drops the parentheses, and
// number 9 is logged as success.
TEST_F(SqlRunnerTest, DatabaseErrorsAreLoggedWithTheirTextCleaned) {
  StartOn(Engine::SqlServer);
  const struct {
    int number;
    const char* text;
    const char* line;
  } cases[] = {
      {1001, "[DMSIM][SQL Server][SQLite] no such table: X",
       "SQL Error #1001 (no such table: X) encountered in library MAINLIB"},
      {207, "[A][B] Invalid column name 'a]b'.",
       "SQL Error #207 (Invalid column name 'a]b'.) encountered in library MAINLIB"},
      {-2147217900, "[A][B]", "SQL Error #-2147217900 encountered in library MAINLIB"},
      {42, "plain message", "SQL Error #42 (plain message) encountered in library MAINLIB"},
      {9, "[A] counted as success", "SQL Instruction Executed Successfully on MAINLIB."},
  };
  for (const auto& c : cases) {
    ClearLog();
    // The "^DELETE" pattern makes only the DELETE fail.
    Hooks().FailStatement(QStringLiteral("^DELETE"), c.number, QString::fromLatin1(c.text));
    // RunSQL still returns true when the database reports an error.
    EXPECT_TRUE(RunSQL(state, QStringLiteral("DELETE FROM [OWNER].PEOPLE WHERE 1 = 0"))) << c.text;
    const QStringList lines = LogLines();
    ASSERT_GE(lines.size(), 3) << c.text;
    // Index 2 is the outcome line, after the header and the statement.
    EXPECT_EQ(lines[2], QString::fromLatin1(c.line));
  }
}

// A failed statement keeps its work queued, so the log tells why even while it keeps nothing else:
// the statement and its error line, with verbose logging off and in housekeeping alike.
TEST_F(SqlRunnerTest, FailedStatementsAreLoggedWhateverTheVerboseSetting) {
  StartOn(Engine::SqlServer);
  const QString failing = QStringLiteral("SELECT COUNT(*) FROM [OWNER].NO_SUCH_TABLE");
  const QStringList expected{QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NO_SUCH_TABLE OPTION (MAXDOP 1)"),
                             QStringLiteral("SQL Error #1001 (no such table: DOCSADM.NO_SUCH_TABLE) "
                                            "encountered in library MAINLIB")};
  ui.checks[QStringLiteral("CheckLogMethod")] = 0;
  RunSQL(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PEOPLE"));
  EXPECT_TRUE(LogText().isEmpty());
  RunSQL(state, failing);
  RunSQL(state, failing);
  // Two failures give the pair twice, so nothing is merged or dropped.
  EXPECT_EQ((LogLines()).join(u'\n').toStdString(), (expected + expected).join(u'\n').toStdString());

  // With verbose logging on but QuietLogging in scope, the successful statement again logs nothing
  // and the failure logs the same pair.
  ui.checks[QStringLiteral("CheckLogMethod")] = 1;
  ClearLog();
  {
    QuietLogging quiet(state);
    RunSQL(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PEOPLE"));
    RunSQL(state, failing);
  }
  EXPECT_EQ(LogLines().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(SqlRunnerTest, ServerInterfaceFailureIsBoxedOncePerUser) {
  StartOn(Engine::SqlServer);
  // With verbose logging off, the server-interface message is still logged on each of the two
  // runs.
  ui.checks[QStringLiteral("CheckLogMethod")] = 0;  // the message is kept all the same
  dialogs.Expect(BoxAnswer::Ok);
  for (int i = 0; i < 2; ++i) {
    Hooks().FailStatement(QStringLiteral("PEOPLE"), dm::kServerInterfaceUnavailable,
                          QStringLiteral("[RPC] gone"));
    // The failure is set again on each pass before its run.
    EXPECT_TRUE(RunSQL(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PEOPLE")));
  }
  // Two failing runs raise one box.
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Critical);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
      QStringLiteral("Error: Cannot load the DOCSFusion Server Interface.")));
  EXPECT_TRUE(dialogs.boxes[0].text.endsWith(
      QStringLiteral("\r\nC:\\Program Files (x86)\\Open Text\\DM API\\PCDSERVERIFPS.DLL")));
  // After the box, the Warning/RegisterAPI setting for the product reads -1.
  EXPECT_EQ(settings.GetSetting(kProductName, QStringLiteral("Warning"), QStringLiteral("RegisterAPI")),
            QStringLiteral("-1"));
  EXPECT_EQ(LogText().count(QStringLiteral("Cannot load the DOCSFusion Server Interface")), 2);
}

TEST_F(SqlRunnerTest, NotesStatementsThatTakeMoreThanOneSecond) {
  StartOn(Engine::SqlServer);
  int secondsPerStatement = 0;
  // The clock's base time never advances on its own, so only statements move it.
  const QDateTime base(QDate(2024, 3, 1), QTime(10, 0, 0, 900));
  // The clock moves forward by secondsPerStatement for each statement the SQL object has received,
  // so the times read around one run differ by that many seconds.
  state.Clock = [&] {
    return base.addSecs(secondsPerStatement * static_cast<qint64>(Hooks().Statements.size()));
  };
  for (int seconds : {1, 2}) {
    secondsPerStatement = seconds;
    ClearLog();
    RunSQL(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PEOPLE"));
    // A note is logged only when the run took more than one second: a 1-second run gets none, a
    // 2-second run gets "2 second(s)".
    EXPECT_EQ(Logged(QStringLiteral("Note: Execution took %1 second(s) to complete").arg(seconds)),
              seconds > 1);
  }
}

// After the SQL object is lost, RunSQL creates it again, sets its library to MAINLIB, and still
// returns the count of 5.
TEST_F(SqlRunnerTest, LostSqlObjectIsCreatedAgainForTheConnectedLibrary) {
  StartOn(Engine::SqlServer);
  Hooks().Lose(dmsim::ObjectKind::SqlObject);
  EXPECT_TRUE(RunSQL(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PEOPLE")));
  EXPECT_EQ(SqlValue(state), QStringLiteral("5"));
  EXPECT_TRUE(Logged(QStringLiteral("CheckFusion is Re-Setting PCDClient.PCDSQL Object")));
  EXPECT_TRUE(Logged(QStringLiteral("Setting pSQL library to MAINLIB for RunSQL")));
}

// After the library name is lost, RunSQL returns false before sending anything. It shows a
// critical box and logs the same text.
TEST_F(SqlRunnerTest, LostLibraryNameStopsWithACriticalBox) {
  StartOn(Engine::SqlServer);
  Hooks().Lose(dmsim::ObjectKind::Library);
  dialogs.Expect(BoxAnswer::Ok);
  const size_t mark = StatementMark();
  EXPECT_FALSE(RunSQL(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PEOPLE")));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Error: Library Name appears to have been lost"));
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Critical);
  EXPECT_TRUE(Logged(QStringLiteral("Error: Library Name appears to have been lost")));
}

}  // namespace
