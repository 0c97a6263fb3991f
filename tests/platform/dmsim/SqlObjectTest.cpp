// The SQL object's contract as the system's SQL runner and its callers read it, the engines'
// comparison rules, and the test hooks.
#include "SimFixture.h"
#include "platform/dm/DmSqlObject.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimErrors.h"

#include <sqlite3.h>

namespace amb::dmsim::test {
namespace {

// The same two-library session as the session tests: sql is bound to MAINLIB on the SQL Server
// engine, and ORALIB uses the Oracle engine.
class SqlObject : public SimFixture {
 protected:
  void SetUp() override {
    StartSession(
        {{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  }
};

TEST_F(SqlObject, QueryResultIsReadRowByRowAndNullsReadEmpty) {
  // SYSTEM_IDs 21 and 22 in the seeded data hold JSMITH and MJONES, in that order. The SQL Server
  // hint OPTION (MAXDOP 1) is expected to be accepted.
  ASSERT_EQ(sql->Execute(QStringLiteral("SELECT USER_ID, SEARCH_FORM_ID FROM DOCSADM.PEOPLE "
                                        "WHERE SYSTEM_ID IN (21, 22) ORDER BY SYSTEM_ID OPTION (MAXDOP 1)")),
            0);
  // A query changes nothing, so RowsAffected is 0 while RowCount is 2.
  EXPECT_EQ(sql->RowsAffected(), 0);
  EXPECT_EQ(sql->RowCount(), 2);
  EXPECT_EQ(sql->ColumnCount(), 2);
  // Columns and rows are numbered from 1.
  EXPECT_EQ(sql->ColumnName(1), QStringLiteral("USER_ID"));
  sql->SetRow(1);
  EXPECT_EQ(sql->ColumnValue(1).toString(), QStringLiteral("JSMITH"));
  // A NULL column reads as empty text, and as 0 when read as a number.
  EXPECT_EQ(sql->ColumnValue(2).toString(), QString());  // NULL
  EXPECT_EQ(sql->ColumnValue(2).toInt(), 0);
  // Column 9 of a two-column result reads empty instead of failing.
  EXPECT_EQ(sql->ColumnValue(9).toString(), QString());  // beyond the result
  // NextRow returns nonzero when it moves to an existing row, here from row 1 to row 2, and 0 when
  // there is no third row.
  EXPECT_NE(sql->NextRow(), 0);
  EXPECT_EQ(sql->ColumnValue(1).toString(), QStringLiteral("MJONES"));
  EXPECT_EQ(sql->NextRow(), 0);
  // After a failed NextRow the position is past the last row and reads empty until SetRow moves
  // back.
  EXPECT_EQ(sql->ColumnValue(1).toString(), QString());  // past the last row
  sql->SetRow(1);
  EXPECT_EQ(sql->ColumnValue(1).toString(), QStringLiteral("JSMITH"));
  // Text columns come back as QString.
  EXPECT_EQ(sql->ColumnValue(1).typeId(), QMetaType::QString);
}

TEST_F(SqlObject, NumbersReadAsNumbersAndReleaseDropsTheResult) {
  // The seeded GROUPS table holds 4 rows.
  ASSERT_EQ(sql->Execute(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.GROUPS OPTION (MAXDOP 1)")), 0);
  // COUNT comes back as an Int, not as text.
  EXPECT_EQ(sql->ColumnValue(1).typeId(), QMetaType::Int);
  EXPECT_EQ(sql->ColumnValue(1).toInt(), 4);
  // ReleaseResults drops the rows, so RowCount becomes 0 and columns read empty.
  sql->ReleaseResults();
  EXPECT_EQ(sql->RowCount(), 0);
  EXPECT_EQ(sql->ColumnValue(1).toString(), QString());
}

// Every kind of value reads back as SQLite gave it, in a result of one short row as in one of many
// rows of long texts, both straight from the library and through the SQL object.
TEST_F(SqlObject, ValuesReadBackWhateverTheSizeOfTheResult) {
  // The text combines a non-ASCII letter, 70 x characters and a character given as UTF-8 bytes, so
  // encoding and length are both exercised.
  const QString text = QStringLiteral("Zürich ") + QString(70, u'x') + QString::fromUtf8("\xF0\x9D\x84\x9E");
  auto db = sim->Session()->Database(QStringLiteral("MAINLIB"));
  ASSERT_TRUE(db);
  // One, three and fifty rows show that values read back the same whatever the size of the result.
  for (const int rows : {1, 3, 50}) {
    SCOPED_TRACE(rows);
    const QString select =
        QStringLiteral(
            "SELECT I, '%1' || I, NULL, 3000000000 + I, I + 0.5, X'00FF', '' "
            "FROM (WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %2) SELECT I FROM N) "
            "ORDER BY I")
            .arg(text, QString::number(rows));
    // Run works directly on the library and gives QVariants with their SQLite types, without the
    // SQL object.
    const RawResult r = db->Run(select);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    ASSERT_EQ(r.Rows.size(), size_t(rows));
    int i = 0;
    for (const auto& row : r.Rows) {
      ++i;
      ASSERT_EQ(row.size(), 7u);
      // Integers within int range come back as Int, and larger ones as LongLong.
      EXPECT_EQ(row[0].typeId(), QMetaType::Int);
      EXPECT_EQ(row[0].toInt(), i);
      EXPECT_EQ(row[1].toString(), text + QString::number(i));
      // At this level NULL is an invalid QVariant, whereas the SQL object reads it as empty text.
      EXPECT_FALSE(row[2].isValid());
      EXPECT_EQ(row[3].typeId(), QMetaType::LongLong);
      EXPECT_EQ(row[3].toLongLong(), 3000000000LL + i);
      EXPECT_EQ(row[4].toDouble(), i + 0.5);
      EXPECT_EQ(row[5].toByteArray(), QByteArray("\x00\xFF", 2));
      // Empty text stays a QString and does not become NULL on the SQL Server library.
      EXPECT_EQ(row[6].typeId(), QMetaType::QString);
      EXPECT_TRUE(row[6].toString().isEmpty());
    }
    // The last row's text ends with the row count, for example 50 in the largest case.
    EXPECT_EQ(r.Rows[size_t(rows) - 1][1].toString(), text + QString::number(rows));
  }
  // The same long text goes through the SQL object as a constant column on both rows.
  const Result read = RunStatement(*sql, QStringLiteral("SELECT USER_ID, '%1', SYSTEM_ID FROM DOCSADM.PEOPLE "
                                                        "WHERE SYSTEM_ID IN (21, 22) ORDER BY SYSTEM_ID")
                                             .arg(text));
  ASSERT_EQ(read.Execute, 0) << read.ErrorText.toStdString();
  ASSERT_EQ(read.RowCount, 2);
  for (const auto& row : read.Rows) EXPECT_EQ(row[1], text);
  EXPECT_EQ(read.Value(0, 0), QStringLiteral("JSMITH"));
  // RunStatement leaves the position at row 1; SetRow(2) moves it to MJONES.
  sql->SetRow(2);
  EXPECT_EQ(sql->ColumnValue(1).toString(), QStringLiteral("MJONES"));
  // SYSTEM_ID read through the SQL object is still an Int.
  EXPECT_EQ(sql->ColumnValue(3).typeId(), QMetaType::Int);
}

TEST_F(SqlObject, EmptyResultAndChangesAreCountedAsTheRunnerExpects) {
  // SYSTEM_ID -5 matches nothing, which is success with zero rows.
  ASSERT_EQ(sql->Execute(
                QStringLiteral("SELECT USER_ID FROM DOCSADM.PEOPLE WHERE SYSTEM_ID = -5 OPTION (MAXDOP 1)")),
            0);
  EXPECT_EQ(sql->RowCount(), 0);
  EXPECT_EQ(sql->ColumnValue(1).toString(), QString());
  // NextRow on an empty result returns 0.
  EXPECT_EQ(sql->NextRow(), 0);
  ASSERT_EQ(sql->Execute(QStringLiteral("UPDATE DOCSADM.PEOPLE SET DISABLED = 'N' WHERE SYSTEM_ID > 21")), 0);
  // The seeded data has three PEOPLE rows with SYSTEM_ID above 21.
  EXPECT_EQ(sql->RowsAffected(), 3);
  // A change leaves no rows to read.
  EXPECT_EQ(sql->RowCount(), 0);
  ASSERT_EQ(sql->Execute(QStringLiteral("DELETE FROM DOCSADM.PEOPLE WHERE SYSTEM_ID = -5")), 0);
  // Deleting nothing succeeds with 0 rows affected.
  EXPECT_EQ(sql->RowsAffected(), 0);
  // A query after a change reports no changed rows (the engine's change count is not reused).
  ASSERT_EQ(sql->Execute(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE OPTION (MAXDOP 1)")), 0);
  EXPECT_EQ(sql->RowsAffected(), 0);
}

TEST_F(SqlObject, FailureGivesNumberTaggedTextAndNoResult) {
  // A successful query first leaves a result, so the test can check that the failure below clears
  // it.
  ASSERT_EQ(sql->Execute(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE OPTION (MAXDOP 1)")), 0);
  // NOPE is not a column of PEOPLE.
  const int rc = sql->Execute(QStringLiteral("SELECT NOPE FROM DOCSADM.PEOPLE OPTION (MAXDOP 1)"));
  EXPECT_NE(rc, 0);
  // Execute returns the same number that ErrorNumber reports.
  EXPECT_EQ(rc, sql->ErrorNumber());
  // The SQLite error surfaces as kErrEngineBase + 1, which is not the benign code.
  EXPECT_EQ(sql->ErrorNumber(), kErrEngineBase + 1);
  EXPECT_NE(sql->ErrorNumber(), dm::kSqlBenignError);
  // The text is tagged with the simulator, the engine dialect of the library, and SQLite, followed
  // by SQLite's message.
  EXPECT_TRUE(sql->ErrorText().startsWith(QStringLiteral("[DMSIM][SQL Server][SQLite] no such column")))
      << sql->ErrorText().toStdString();
  // No result or change count is kept after a failure.
  EXPECT_EQ(sql->RowCount(), 0);
  EXPECT_EQ(sql->RowsAffected(), 0);
  EXPECT_EQ(sql->ColumnValue(1).toString(), QString());
  // A following success clears both the error number and the error text.
  ASSERT_EQ(sql->Execute(QStringLiteral("SELECT 1 OPTION (MAXDOP 1)")), 0);
  EXPECT_EQ(sql->ErrorNumber(), 0);
  EXPECT_TRUE(sql->ErrorText().isEmpty());
}

TEST_F(SqlObject, FailedChangeLeavesTheLibraryAsItWas) {
  ASSERT_EQ(Run(QStringLiteral("CREATE TABLE DOCSADM.T (A INT NULL, B VARCHAR(3) NULL)")).Execute, 0);
  ASSERT_EQ(Run(QStringLiteral("INSERT INTO DOCSADM.T (A, B) VALUES (1, 'abc')")).Execute, 0);
  // Adding C together with a second column B fails as a whole; the column count stays 2, so C was
  // not added either.
  EXPECT_EQ(Run(QStringLiteral("ALTER TABLE DOCSADM.T ADD C INT NULL, B INT NULL")).ErrorNumber,
            kErrEngineBase + 1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'T'")),
            QStringLiteral("2"));
  // 'abcd' is four characters for a VARCHAR(3), so the update fails with kErrValueTooLong and B
  // keeps 'abc'.
  EXPECT_EQ(Run(QStringLiteral("UPDATE DOCSADM.T SET B = 'abcd'")).ErrorNumber, kErrValueTooLong);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT B FROM DOCSADM.T")), QStringLiteral("abc"));
}

TEST_F(SqlObject, SqlServerComparesTextWithoutCaseAndTrailingBlanks) {
  ASSERT_EQ(Run(QStringLiteral("CREATE TABLE DOCSADM.T (NAME VARCHAR(20) NULL, N INT NULL)")).Execute, 0);
  ASSERT_EQ(Run(QStringLiteral("INSERT INTO DOCSADM.T (NAME, N) VALUES ('beta', 1)")).Execute, 0);
  // 'Alpha ' carries a trailing blank.
  ASSERT_EQ(Run(QStringLiteral("INSERT INTO DOCSADM.T (NAME, N) VALUES ('Alpha ', 2)")).Execute, 0);
  ASSERT_EQ(Run(QStringLiteral("INSERT INTO DOCSADM.T (NAME, N) VALUES ('gamma', 3)")).Execute, 0);
  // 'ALPHA' equals 'Alpha ' once case and trailing blanks are ignored, which gives N = 2.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT N FROM DOCSADM.T WHERE NAME = 'ALPHA'")), QStringLiteral("2"));
  // UPPER(NAME) gives 'BETA', which still equals 'beta'.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT N FROM DOCSADM.T WHERE UPPER(NAME) = 'beta'")),
            QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.T WHERE NAME IN ('GAMMA', 'BETA')")),
            QStringLiteral("2"));
  // ORDER BY NAME gives Alpha (2), beta (1), gamma (3), and the values joined read "213".
  const Result ordered = Run(QStringLiteral("SELECT N FROM DOCSADM.T ORDER BY NAME"));
  ASSERT_EQ(ordered.RowCount, 3);
  EXPECT_EQ(ordered.Value(0) + ordered.Value(1) + ordered.Value(2), QStringLiteral("213"));
  // No name in T is a lowered user ID from PEOPLE, so even with case ignored the join finds 0
  // rows.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT COUNT(*) FROM DOCSADM.PEOPLE P, DOCSADM.T WHERE LOWER(P.USER_ID) = T.NAME")),
            QStringLiteral("0"));
  // LEN ignores trailing blanks, so LEN('ab  ') is 2. CHARINDEX finds 'B' at position 2 without
  // case. 2 + 2 = 4.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT LEN('ab  ') + CHARINDEX('B', 'abc')")), QStringLiteral("4"));
}

TEST_F(SqlObject, OracleComparesTextExactlyAndKeepsEmptyTextAsNull) {
  // On ORALIB, text compares exactly and '' is stored as NULL.
  UseLibrary(QStringLiteral("ORALIB"));
  ASSERT_EQ(Run(QStringLiteral("CREATE TABLE DOCSADM.T (NAME VARCHAR2(20) NULL, N NUMBER NULL)")).Execute, 0);
  ASSERT_EQ(Run(QStringLiteral("INSERT INTO DOCSADM.T (NAME, N) VALUES ('Alpha', 1)")).Execute, 0);
  // Inserting '' stores NULL.
  ASSERT_EQ(Run(QStringLiteral("INSERT INTO DOCSADM.T (NAME, N) VALUES ('', 2)")).Execute, 0);
  // 'ALPHA' does not match 'Alpha' under exact comparison.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.T WHERE NAME = 'ALPHA'")),
            QStringLiteral("0"));
  // LIKE is case-sensitive as well.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.T WHERE NAME LIKE 'alp%'")),
            QStringLiteral("0"));
  // _ matches the single letter p.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.T WHERE NAME LIKE 'Al_ha'")),
            QStringLiteral("1"));
  // The '' inserted for row 2 reads as NULL.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT N FROM DOCSADM.T WHERE NAME IS NULL")), QStringLiteral("2"));
  // Comparing with '' is comparing with NULL, so neither = nor <> matches any row.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.T WHERE NAME = ''")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.T WHERE NAME <> ''")), QStringLiteral("0"));
}

// One LIKE check: the value, the pattern, whether SQL Server rules apply (otherwise Oracle's), and
// the expected match.
struct LikeCase {
  const char* Value;
  const char* Pattern;
  bool SqlServer;
  bool Expected;
};

// MatchLike is checked on its own, without a database.
TEST(LikeMatching, FollowsEachEnginesRules) {
  const LikeCase cases[] = {
      {"A[1] SMITH", "A[[]1] SMITH%", true, true},  // "[" escaped the SQL Server way
      {"A[1] SMITH", "A[1] SMITH%", true, false},   // "[1]" is a class holding "1"
      {"A1 SMITH", "A[1] SMITH%", true, true},
      {"ambrellis rule", "AMBRELLIS%", true, true},  // case-insensitive
      {"ambrellis rule", "AMBRELLIS%", false, false},
      {"XGENERAL", "_GENERAL", true, true},
      {"GENERAL", "_GENERAL", true, false},
      {"B7", "[A-C][0-9]", true, true},
      {"D7", "[A-C][0-9]", true, false},
      {"D7", "[^A-C]7", true, true},
      {"A[1]", "A[1]", false, true},  // Oracle has no classes
      {"50%", "50!%", false, false},
      {"abcabd", "%ab_", true, true},
      {"", "%", true, true},
  };
  // QChar() means the pattern has no escape character.
  for (const auto& c : cases)
    EXPECT_EQ(MatchLike(QString::fromUtf8(c.Value), QString::fromUtf8(c.Pattern), QChar(), c.SqlServer),
              c.Expected)
        << c.Value << " LIKE " << c.Pattern << (c.SqlServer ? " (SQL Server)" : " (Oracle)");
  // With '!' as the escape, "50!%" matches a literal percent sign, so "50%" matches here where it
  // did not without the escape above.
  EXPECT_TRUE(MatchLike(QStringLiteral("50%"), QStringLiteral("50!%"), u'!', false));
}

TEST_F(SqlObject, NextKeyCountsTheLibrarysCounter) {
  // The seeded SYSTEMKEY counter starts at 1000 or above.
  const int first = sql->NextKey(QStringLiteral("SYSTEMKEY"));
  EXPECT_GE(first, 1000);
  // The counter name is matched without case, and each call adds one: first + 1.
  EXPECT_EQ(sql->NextKey(QStringLiteral("systemkey")), first + 1);
  // DOCNUMBER and unknown names give 0, meaning no key.
  EXPECT_EQ(sql->NextKey(QStringLiteral("DOCNUMBER")), 0);
  EXPECT_EQ(sql->NextKey(QStringLiteral("OTHER")), 0);
  // Each library counts on its own; a second SQL object shares the library's counter.
  auto other = sim->CreateSqlObject();
  other->SetToken(app->SecurityToken());
  other->SetLibrary(QStringLiteral("MAINLIB"));
  // A second object on the same library continues the same counter: first + 2.
  EXPECT_EQ(other->NextKey(QStringLiteral("SYSTEMKEY")), first + 2);
  // A key does not disturb the result being read.
  ASSERT_EQ(sql->Execute(
                QStringLiteral("SELECT USER_ID FROM DOCSADM.PEOPLE WHERE SYSTEM_ID = 21 OPTION (MAXDOP 1)")),
            0);
  // Taking a key while a result is being read leaves that result intact.
  sql->NextKey(QStringLiteral("SYSTEMKEY"));
  EXPECT_EQ(sql->ColumnValue(1).toString(), QStringLiteral("JSMITH"));
}

// A statement's values reach SQLite as BindParameter binds them, whatever their kind, and however
// many texts one statement binds; each value is read back with its type and bytes.
TEST_F(SqlObject, ValuesAreBoundAsBindParameterBindsThem) {
  // BindParameter on a raw statement is the reference that binding through Run must equal.
  auto db = sim->Session()->Database(QStringLiteral("MAINLIB"));
  ASSERT_TRUE(db);
  const QString longText = QString(700, u'a');
  // The cases cover null values of several types, a null versus an empty QString, text within and
  // beyond ASCII, a lone surrogate, integers of several widths, bool, double and bytes.
  const std::vector<std::pair<const char*, QVariant>> cases = {
      {"no value", QVariant()},
      {"null number", QVariant(QMetaType::fromType<int>())},
      {"null text", QVariant(QMetaType::fromType<QString>())},
      {"text without data", QVariant(QString())},
      {"empty text", QVariant(QStringLiteral(""))},
      {"ASCII text", QVariant(QStringLiteral("O'Brien 42"))},
      {"text beyond ASCII", QVariant(QStringLiteral("Zürich \u20AC"))},
      {"text beyond the first plane", QVariant(QString::fromUtf8("\xF0\x9D\x84\x9E"))},
      {"lone surrogate", QVariant(QString(QChar(0xD800)))},
      {"long text", QVariant(longText)},
      {"int", QVariant(-7)},
      {"long long", QVariant(qlonglong(3000000000LL))},
      {"unsigned", QVariant(4000000000U)},
      {"bool", QVariant(true)},
      {"double", QVariant(2.5)},
      {"bytes", QVariant(QByteArray("\x00\xFF", 2))},
  };
  // ?2 holds the value under test. hex shows its exact bytes and typeof shows its SQLite type; ?1
  // and ?3 are the long texts around it.
  const QString sql = QStringLiteral("SELECT hex(?1), typeof(?2), hex(?2), typeof(?3), hex(?3)");
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    // The value between two texts that together pass what one statement's texts are kept in at first.
    const std::vector<QVariant> values = {QVariant(longText + longText), value, QVariant(longText + u'c')};
    sqlite3_stmt* stmt = nullptr;
    // The reference: prepared directly on the library's handle and bound with BindParameter.
    ASSERT_EQ(sqlite3_prepare_v2(db->Handle(), sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    for (size_t i = 0; i < values.size(); ++i) BindParameter(stmt, int(i) + 1, values[i]);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    QStringList expected;
    for (int c = 0; c < 5; ++c)
      expected << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
    sqlite3_finalize(stmt);
    // Run binds the same values, and the row must equal the reference column by column.
    const RawResult r = db->Run(sql, values);
    ASSERT_TRUE(r.Ok && r.Rows.size() == 1) << r.Message.toStdString();
    QStringList bound;
    for (const QVariant& cell : r.Rows[0]) bound << cell.toString();
    EXPECT_EQ(bound, expected);
  }
}

// The simulator's own statements are told apart by the addresses of their texts and parts: each
// runs its own text however many there are, the same text with other parts included.
TEST_F(SqlObject, OwnStatementsRunTheirOwnTextsHoweverMany) {
  auto db = sim->Session()->Database(QStringLiteral("MAINLIB"));
  ASSERT_TRUE(db);
  // More of them than the simulator's table of own statements starts with room for.
  constexpr int kTexts = 300;
  // Even indexes are whole statements "SELECT i". Odd indexes are only the number, passed as a
  // part into the shared text "SELECT %2 + 0".
  std::vector<QByteArray> texts;
  for (int i = 0; i < kTexts; ++i)
    texts.push_back((i % 2 == 0 ? QByteArray("SELECT ") : QByteArray()) + QByteArray::number(i));
  // OwnSql keeps pointers into texts, which stay valid because the vector is not changed after it
  // is filled.
  const auto own = [&](int i) -> LibraryDatabase::OwnSql {
    if (i % 2 == 0) return {texts[size_t(i)].constData()};
    // Every odd entry shares the same text pointer, so only its part tells it apart; for example i
    // = 3 runs SELECT 3 + 0.
    return {"SELECT %2 + 0", {texts[size_t(i)].constData()}};
  };
  // The second round runs each statement again, and each must still give its own number.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kTexts; ++i) {
      const RawResult r = db->RunOwn(own(i));
      ASSERT_TRUE(r.Ok && !r.Rows.empty()) << i << ": " << r.Message.toStdString();
      EXPECT_EQ(r.Rows[0][0].toInt(), i) << "round " << round;
    }
}

TEST_F(SqlObject, VendorCodeAndBindingFollowTheLibrary) {
  // The test expects vendor code 1 for the SQL Server library, 2 for Oracle and 0 for an unknown
  // library.
  EXPECT_EQ(sql->VendorCode(), 1);
  // The lower-case name still finds ORALIB.
  UseLibrary(QStringLiteral("oralib"));
  EXPECT_EQ(sql->VendorCode(), 2);
  UseLibrary(QStringLiteral("NOWHERE"));
  EXPECT_EQ(sql->VendorCode(), 0);
  // With no such library, Execute gives kErrNotConnected.
  EXPECT_EQ(sql->Execute(QStringLiteral("SELECT 1")), kErrNotConnected);
  UseLibrary(QStringLiteral("MAINLIB"));
  // A token that logon did not issue also gives kErrNotConnected, and NextKey gives 0.
  sql->SetToken(QStringLiteral("forged"));
  EXPECT_EQ(sql->Execute(QStringLiteral("SELECT 1")), kErrNotConnected);
  EXPECT_EQ(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);
}

TEST_F(SqlObject, HooksLogStatementsAndInjectFaults) {
  SimHooks& hooks = sim->Hooks();
  // The next statement matching the pattern fails with the given number and text; the fault is
  // used up after one match.
  hooks.FailStatement(QStringLiteral("^INSERT INTO DOCSADM\\.SEC_REASON"), dm::kServerInterfaceUnavailable,
                      QStringLiteral("[RPC] down"));
  const int rc = sql->Execute(QStringLiteral(
      "INSERT INTO DOCSADM.SEC_REASON (CODE, DESCRIPTION, SYSTEM_ID) VALUES(98,'AMBRELLIS',1000)"));
  EXPECT_EQ(rc, dm::kServerInterfaceUnavailable);
  EXPECT_EQ(sql->ErrorNumber(), dm::kServerInterfaceUnavailable);
  // The given text is tagged with the simulator and the engine dialect.
  EXPECT_EQ(sql->ErrorText(), QStringLiteral("[DMSIM][SQL Server][RPC] down"));
  // The failed insert added nothing.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SEC_REASON WHERE CODE = 98")),
            QStringLiteral("0"));
  // The fault was used up: the same statement runs now.
  EXPECT_EQ(sql->Execute(QStringLiteral(
                "INSERT INTO DOCSADM.SEC_REASON (CODE, DESCRIPTION, SYSTEM_ID) VALUES(98,'AMBRELLIS',1000)")),
            0);

  // A plain SEC_REASON pattern matches the next statement, and the given number 9 is returned as
  // it is.
  hooks.FailStatement(QStringLiteral("SEC_REASON"), 9, QStringLiteral("benign"));
  EXPECT_NE(sql->Execute(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SEC_REASON")), 0);
  EXPECT_EQ(sql->ErrorNumber(), 9);

  // Another workstation's statement, run once just before the matching one, whose result it sees.
  int actions = 0;
  // Just before the first matching SELECT, the action inserts code 99 directly. It runs only once,
  // so the second count still sees 1.
  hooks.BeforeStatement(QStringLiteral("FROM DOCSADM\\.SEC_REASON WHERE CODE = 99"), [&] {
    ++actions;
    sim->Session()
        ->Database(QStringLiteral("MAINLIB"))
        ->Run(QStringLiteral(
            "INSERT INTO DOCSADM.SEC_REASON (CODE, DESCRIPTION, SYSTEM_ID) VALUES(99,'X',1001)"));
  });
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(sql->Execute(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SEC_REASON WHERE CODE = 99")), 0);
    EXPECT_EQ(sql->ColumnValue(1).toString(), QStringLiteral("1"));
  }
  EXPECT_EQ(actions, 1);

  // After FailNextKey(2), the test expects two calls to succeed, the third to give 0 and the
  // fourth to succeed again.
  hooks.FailNextKey(2);
  EXPECT_NE(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);
  EXPECT_NE(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);
  EXPECT_EQ(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);
  EXPECT_NE(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);

  // Statements logs each statement in order. log[0] is the failed insert with an empty Translated,
  // and log[2] is the insert that later succeeded with one row in MAINLIB.
  const auto& log = hooks.Statements;
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0].ErrorNumber, dm::kServerInterfaceUnavailable);
  EXPECT_TRUE(log[0].Translated.isEmpty());
  EXPECT_EQ(log[2].RowsAffected, 1);
  EXPECT_EQ(log[2].Library, QStringLiteral("MAINLIB"));
  // StatementTexts holds each text as it was sent.
  EXPECT_TRUE(hooks.StatementTexts().contains(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SEC_REASON")));
}

// A sweep fails the n-th statement of a run, whatever its text, as the library's engine answers a
// deadlock or a failed commit; keys count as statements.
TEST_F(SqlObject, NumberedStatementFailsOnceWithTheEnginesError) {
  struct Case {
    const char* Library;
    EngineFault Fault;
    int Number;
    const char* Text;
  };
  // The same fault gives each engine its own number and text.
  const Case cases[] = {
      {"MAINLIB", EngineFault::Deadlock, 1205,
       "[DMSIM][SQL Server] Transaction (Process ID 57) was deadlocked on lock resources with another "
       "process "
       "and has been chosen as the deadlock victim. Rerun the transaction."},
      {"ORALIB", EngineFault::Deadlock, 60,
       "[DMSIM][Oracle] ORA-00060: deadlock detected while waiting for resource"},
      {"MAINLIB", EngineFault::CommitFailed, 3998,
       "[DMSIM][SQL Server] Uncommittable transaction is detected at the end of the batch. The transaction "
       "is "
       "rolled back."},
      {"ORALIB", EngineFault::CommitFailed, 2091, "[DMSIM][Oracle] ORA-02091: transaction rolled back"},
  };
  SimHooks& hooks = sim->Hooks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Library);
    UseLibrary(QString::fromLatin1(c.Library));
    const auto insert = [&](int code) {
      return sql->Execute(
          QStringLiteral("INSERT INTO DOCSADM.SEC_REASON (CODE, DESCRIPTION, SYSTEM_ID) VALUES(%1, 'X', %1)")
              .arg(code));
    };
    // StatementsSent counts the statements sent so far, and failures are placed relative to it.
    const int start = hooks.StatementsSent();
    // Statement start + 2, the second insert below, fails once.
    hooks.FailStatementNumber(start + 2, c.Fault);
    EXPECT_EQ(insert(start + 1), 0);
    EXPECT_EQ(insert(start + 2), c.Number);
    EXPECT_EQ(sql->ErrorText(), QString::fromLatin1(c.Text));
    EXPECT_EQ(insert(start + 3), 0);
    // The failed insert left no row.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SEC_REASON WHERE CODE = %1").arg(start + 2)),
        QStringLiteral("0"));
    EXPECT_EQ(hooks.StatementsSent(), start + 4);  // the three and the count

    // A key counts as a statement: the very next key fails with 0 and the one after succeeds.
    hooks.FailStatementNumber(hooks.StatementsSent() + 1, c.Fault);
    EXPECT_EQ(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);
    EXPECT_NE(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);
  }
}

// A stopped run: from the n-th statement on every statement and key fails as on a lost connection.
TEST_F(SqlObject, StoppedAtAStatementEverythingAfterItFails) {
  SimHooks& hooks = sim->Hooks();
  UseLibrary(QStringLiteral("ORALIB"));
  const int start = hooks.StatementsSent();
  // From statement start + 2 on, every statement fails; the first SELECT, which is start + 1,
  // still succeeds.
  hooks.StopAtStatementNumber(start + 2);
  EXPECT_EQ(sql->Execute(QStringLiteral("SELECT 1 FROM DUAL")), 0);
  for (int i = 0; i < 2; ++i) {
    // Both repeats give 3113 and the same text, so a stop does not wear off like a one-time fault.
    EXPECT_EQ(sql->Execute(QStringLiteral("SELECT 1 FROM DUAL")), 3113);
    EXPECT_EQ(sql->ErrorText(),
              QStringLiteral("[DMSIM][Oracle] ORA-03113: end-of-file on communication channel"));
    EXPECT_EQ(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);
  }
}

TEST_F(SqlObject, LostObjectAnswersNothingAndANewOneWorks) {
  // Losing SQL objects kills the existing one, so Execute gives kErrNotConnected and NextKey gives
  // 0.
  sim->Hooks().Lose(ObjectKind::SqlObject);
  EXPECT_FALSE(sql->IsAlive());
  EXPECT_EQ(sql->Execute(QStringLiteral("SELECT 1")), kErrNotConnected);
  EXPECT_EQ(sql->NextKey(QStringLiteral("SYSTEMKEY")), 0);
  // A new object needs its token and library set again.
  auto fresh = sim->CreateSqlObject();
  ASSERT_TRUE(fresh && fresh->IsAlive());
  fresh->SetToken(app->SecurityToken());
  fresh->SetLibrary(QStringLiteral("MAINLIB"));
  EXPECT_EQ(fresh->Execute(QStringLiteral("SELECT 1")), 0);
  // The lower-case spelling is the one that fails, so the fault matches the name without case; the
  // creation after it succeeds.
  sim->Hooks().FailCreate(dm::kSqlObjectProgId);
  EXPECT_FALSE(sim->CreateObject(QStringLiteral("pcdclient.pcdsql")));
  EXPECT_TRUE(sim->CreateObject(QStringLiteral("PCDClient.PCDSQL")));
}

TEST_F(SqlObject, TriggerCatalogueAnswersBothEngines) {
  // Triggers are rows of DMSIM_TRIGGERS in each library, with ENABLED 0 for a disabled trigger.
  for (const char* library : {"MAINLIB", "ORALIB"}) {
    auto db = sim->Session()->Database(QString::fromLatin1(library));
    ASSERT_TRUE(
        db->Exec(QStringLiteral("INSERT INTO DOCSADM.DMSIM_TRIGGERS (NAME, TABLE_NAME, ENABLED) "
                                "VALUES ('PROFILE_NEEDS_FOLDERING', 'PROFILE', 0)")));
    ASSERT_TRUE(
        db->Exec(QStringLiteral("INSERT INTO DOCSADM.DMSIM_TRIGGERS (NAME, TABLE_NAME, ENABLED) "
                                "VALUES ('FOLDER_ITEM_NEEDS_FOLDERING', 'FOLDER_ITEM', 1)")));
  }
  // The SQL Server catalogue gives ExecIsTriggerDisabled as 1 for the disabled trigger and 0 for
  // the enabled one.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT OBJECTPROPERTY(OBJECT_ID('PROFILE_NEEDS_FOLDERING'),'ExecIsTriggerDisabled') OPTION "
                "(MAXDOP 1)")),
            QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT OBJECTPROPERTY(OBJECT_ID('FOLDER_ITEM_NEEDS_FOLDERING'),'ExecIsTriggerDisabled') "
                "OPTION (MAXDOP 1)")),
            QStringLiteral("0"));
  // The sysobjects form of the probe is answered as well, with one row for the named trigger.
  EXPECT_EQ(Scalar(QStringLiteral("select Count(*) from sysobjects "
                                  "where id = object_id('DOCSADM.FOLDER_ITEM_NEEDS_FOLDERING') "
                                  "and sysstat & 0xf = 8")),
            QStringLiteral("1"));
  UseLibrary(QStringLiteral("ORALIB"));
  // The Oracle form reads STATUS from ALL_TRIGGERS, with the owner taken from REMOTE_LIBRARIES.
  const QString probe = QStringLiteral(
      "SELECT STATUS FROM ALL_TRIGGERS "
      "WHERE OWNER = (SELECT DATABASE_OWNER FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'ORALIB') "
      "AND TRIGGER_NAME = '%1'");
  EXPECT_EQ(Scalar(probe.arg(QStringLiteral("PROFILE_NEEDS_FOLDERING"))), QStringLiteral("DISABLED"));
  EXPECT_EQ(Scalar(probe.arg(QStringLiteral("FOLDER_ITEM_NEEDS_FOLDERING"))), QStringLiteral("ENABLED"));
}

TEST_F(SqlObject, DatesCastAsTheServerReadsThem) {
  // AM/PM text is read into 24-hour time: 05:26:12 PM becomes 17:26:12.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST('2026-12-11 05:26:12 PM' AS DATETIME)")),
            QStringLiteral("2026-12-11 17:26:12"));
  // The month comes first: 12/11/2026 is the 11th of December.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST('12/11/2026' AS DATETIME)")),
            QStringLiteral("2026-12-11 00:00:00"));
  // TRY_CAST of bad text gives NULL, read as empty, while CAST fails with the engine error.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT TRY_CAST('not a date' AS DATETIME)")), QString());
  EXPECT_EQ(Run(QStringLiteral("SELECT CAST('not a date' AS DATETIME)")).ErrorNumber, kErrEngineBase + 1);
  // A date without a time is midnight of that day when compared.
  ASSERT_EQ(Run(QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, ACTIVITY_TYPE, START_DATE) "
                               "VALUES (1, 45, '2026-12-11 00:00:00')"))
                .Execute,
            0);
  // '2026-12-11' compares as midnight, so it equals the stored value.
  EXPECT_EQ(
      Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE START_DATE = '2026-12-11'")),
      QStringLiteral("1"));
  // A range from the 1st to the 10th excludes the 11th.
  EXPECT_EQ(
      Scalar(QStringLiteral(
          "SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE START_DATE BETWEEN '2026-12-01' AND '2026-12-10'")),
      QStringLiteral("0"));
}

TEST_F(SqlObject, DateFunctionsFollowTheSessionClock) {
  // The Clock hook supplies the time that GETDATE and SYSDATE give.
  sim->Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 11), QTime(17, 26, 12), Qt::LocalTime); };
  EXPECT_EQ(Scalar(QStringLiteral("SELECT GETDATE() OPTION (MAXDOP 1)")),
            QStringLiteral("2026-12-11 17:26:12"));
  UseLibrary(QStringLiteral("ORALIB"));
  // The Oracle form gives the same clock value.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT SYSDATE FROM DUAL")), QStringLiteral("2026-12-11 17:26:12"));
}

}  // namespace
}  // namespace amb::dmsim::test
