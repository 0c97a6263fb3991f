// Statements that differ in their literals share one translation and one prepared statement. Each
// sequence of statements runs in two fresh sessions, one sharing translations by shape and one
// translating every statement on its own: results, errors and the statement log must not differ,
// also where a literal changes the translation and where the schema changes between two uses.
#include <QStringList>
#include <string>

#include "SimFixture.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/LruCache.h"

namespace amb::dmsim::test {
namespace {

// The one library name both stations open and point their SQL objects at; Shares looks the
// database up by the same name, so the three uses must stay equal.
const QString kLibrary = QStringLiteral("LIB");

// Builds the seed for the given engine: one CREATE TABLE, then four INSERTs. Worked example: i = 0
// gives ID 1, 'Alpha', SIZE 10, and i = 3 gives ID 4, 'Delta', SIZE 40. The test runs these
// through both stations ahead of each case's statements, so every case starts on the same four
// rows. The seed also reaches the statement logs and, on the sharing station, the cache.
QStringList Seed(Engine engine) {
  // Only the column types differ by engine: NUMBER and VARCHAR2 on Oracle, INT and VARCHAR on SQL
  // Server. The columns, their order, widths and nullability are the same on both.
  const bool oracle = engine == Engine::Oracle;
  QStringList seed = {
      oracle
          ? QStringLiteral(
                "CREATE TABLE DOCSADM.ITEMS (ID NUMBER NULL, NAME VARCHAR2(20) NULL, SIZE NUMBER NULL)")
          : QStringLiteral("CREATE TABLE DOCSADM.ITEMS (ID INT NULL, NAME VARCHAR(20) NULL, SIZE INT NULL)")};
  // The loop below runs to the fixed bound 4, so this array must keep at least four names.
  const char* const names[] = {"Alpha", "Beta", "Gamma", "Delta"};
  // Each pass builds one INSERT from the loop index: the ID is i + 1 and SIZE is ten times the ID.
  // The IDs 1 to 4 and sizes 10 to 40 are the values the cases' WHERE clauses aim at, for example
  // ID = 14, which matches no row.
  for (int i = 0; i < 4; ++i)
    seed << QStringLiteral("INSERT INTO DOCSADM.ITEMS (ID, NAME, SIZE) VALUES (%1, '%2', %3)")
                .arg(QString::number(i + 1), QLatin1String(names[i]), QString::number((i + 1) * 10));
  // The CREATE comes first, so every INSERT finds the table.
  return seed;
}

// What the table holds afterwards, NULL told apart from empty text.
const QString kContents = QStringLiteral(
    "SELECT ID, NAME, SIZE, CASE WHEN NAME IS NULL THEN 'null' ELSE 'text' END FROM DOCSADM.ITEMS ORDER "
    "BY ID");

// Builds a query whose IN list holds the numbers 1 to count, in order, separated by ", ". Worked
// example: InList(3) gives "... WHERE ID IN (1, 2, 3)". The case named for the Oracle limit calls
// it with 1000 and 1001, so its two statements differ only by one more entry.
QString InList(int count) {
  QStringList values;
  // The count is inclusive and the list starts at 1. A count of 0 gives the text "IN ()".
  for (int i = 1; i <= count; ++i) values << QString::number(i);
  // The list text is substituted whole into %1, so the query has one place for the values however
  // long the list is.
  return QStringLiteral("SELECT ID FROM DOCSADM.ITEMS WHERE ID IN (%1)")
      .arg(values.join(QStringLiteral(", ")));
}

// Shapes sent in turns, the first one followed by others at other times, and one that begins as it
// does and goes on: each is found as its own however they follow each other.
QStringList ShapesInTurns() {
  // Two shapes alternate, one by ID and one by NAME. Between them come a longer statement that
  // begins like the ID shape, an UPDATE that changes a row later read again, a text with a doubled
  // quote, and an UPDATE of ID 14, which matches none of the four seeded rows. The list ends on ID
  // = 12, which has the first shape again, so the case expects LastShares to be true.
  return {"SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 1",
          "SELECT SIZE FROM DOCSADM.ITEMS WHERE NAME = 'Alpha'",
          "SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 2",
          "SELECT SIZE FROM DOCSADM.ITEMS WHERE NAME = 'Beta'",
          "SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 3",
          "SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 3 AND SIZE = 30",
          "SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 4",
          "UPDATE DOCSADM.ITEMS SET SIZE = 41 WHERE ID = 4",
          "SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 4",
          "SELECT SIZE FROM DOCSADM.ITEMS WHERE NAME = 'Gamma''s'",
          "SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 4",
          "UPDATE DOCSADM.ITEMS SET SIZE = 42 WHERE ID = 14",
          "SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 2 AND SIZE = 20",
          "SELECT NAME, SIZE FROM DOCSADM.ITEMS WHERE ID = 12"};
}

// One parameter row of the cache test. Its statements run after the engine's seed and before the
// final contents query, and each runs on both stations.
struct CacheCase {
  // Passed through unchanged as the test's name by the instantiation below. It must therefore be
  // unique in the table and made only of characters that test names allow.
  const char* Name;
  // Picks both the engine of the stations' library and the seed's column types.
  Engine Db;
  // The statement at index size - 2 of the full run is the last of these, because the contents
  // query is appended after them. That statement is the one checked against LastShares.
  QStringList Statements;
  // Whether the last statement runs on a translation learned from an earlier statement.
  bool LastShares;
};

// The table is built fresh on each call, as a vector of values. Cases marked false are those where
// a literal changes the translation: a TOP count, an ORDER BY position, ROWNUM, a CONVERT length,
// an IN-list length, Oracle's empty text, a national literal, a bracketed TOP, or a schema change
// between the two uses. Even in those cases both stations must give equal results and logs.
std::vector<CacheCase> Cases() {
  // Short names so that each entry fits on few lines. They are used only as the Db field of the
  // entries.
  const Engine ss = Engine::SqlServer;
  const Engine ora = Engine::Oracle;
  // Entries are aggregate-initialised in field order: name, engine, statements, LastShares. The
  // ShapesInTurns and InList calls are evaluated here, each time the table is built.
  return {
      {"KeyedSelect",
       ss,
       {"SELECT NAME FROM DOCSADM.ITEMS WHERE ID = 1 OPTION (MAXDOP 1)",
        "SELECT NAME FROM DOCSADM.ITEMS WHERE ID = 2 OPTION (MAXDOP 1)"},
       true},
      {"KeyedSelectOracle",
       ora,
       {"SELECT NAME FROM DOCSADM.ITEMS WHERE ID = 1", "SELECT NAME FROM DOCSADM.ITEMS WHERE ID = 2"},
       true},
      {"TextKeyUnderTheServersCollation",
       ss,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE NAME = 'alpha'",
        "SELECT ID FROM DOCSADM.ITEMS WHERE NAME = 'BETA  '"},
       true},
      {"TextKeyOracle",
       ora,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE NAME = 'Alpha'",
        "SELECT ID FROM DOCSADM.ITEMS WHERE NAME = 'beta'"},
       true},
      {"QuotesInText",
       ss,
       {"UPDATE DOCSADM.ITEMS SET NAME = 'O''Hara' WHERE ID = 1",
        "UPDATE DOCSADM.ITEMS SET NAME = '--; ?1 ''x''' WHERE ID = 2"},
       true},
      {"EmptyTextIsNullOnOracle",
       ora,
       {"UPDATE DOCSADM.ITEMS SET NAME = 'x' WHERE ID = 1",
        "UPDATE DOCSADM.ITEMS SET NAME = '' WHERE ID = 2"},
       false},
      {"TextAfterEmptyTextOracle",
       ora,
       {"UPDATE DOCSADM.ITEMS SET NAME = '' WHERE ID = 1",
        "UPDATE DOCSADM.ITEMS SET NAME = 'x' WHERE ID = 2"},
       false},
      {"EmptyTextOnTheServer",
       ss,
       {"UPDATE DOCSADM.ITEMS SET NAME = 'x' WHERE ID = 1",
        "UPDATE DOCSADM.ITEMS SET NAME = '' WHERE ID = 2"},
       false},
      {"NationalText",
       ss,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE NAME = N'Alpha'",
        "SELECT ID FROM DOCSADM.ITEMS WHERE NAME = 'Beta'"},
       false},
      {"TopCount",
       ss,
       {"SELECT TOP 1 ID FROM DOCSADM.ITEMS ORDER BY ID", "SELECT TOP 3 ID FROM DOCSADM.ITEMS ORDER BY ID"},
       false},
      {"TopCountInBrackets",
       ss,
       {"SELECT TOP (1) ID FROM DOCSADM.ITEMS ORDER BY ID",
        "SELECT TOP (3) ID FROM DOCSADM.ITEMS ORDER BY ID"},
       false},
      {"OrderByPosition",
       ss,
       {"SELECT NAME, ID FROM DOCSADM.ITEMS ORDER BY 2 DESC",
        "SELECT NAME, ID FROM DOCSADM.ITEMS ORDER BY 1 DESC"},
       false},
      {"OrderByPositionOracle",
       ora,
       {"SELECT NAME, ID FROM DOCSADM.ITEMS ORDER BY 2 DESC",
        "SELECT NAME, ID FROM DOCSADM.ITEMS ORDER BY 1 DESC"},
       false},
      {"Rownum",
       ora,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE SIZE > 0 AND ROWNUM <= 1",
        "SELECT ID FROM DOCSADM.ITEMS WHERE SIZE > 0 AND ROWNUM <= 3"},
       false},
      {"RownumWrittenTheOtherWay",
       ora,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE 1 >= ROWNUM", "SELECT ID FROM DOCSADM.ITEMS WHERE 2 >= ROWNUM"},
       false},
      {"ConvertLength",
       ss,
       {"SELECT CONVERT(VARCHAR(2), NAME) FROM DOCSADM.ITEMS WHERE ID = 1",
        "SELECT CONVERT(VARCHAR(4), NAME) FROM DOCSADM.ITEMS WHERE ID = 1"},
       false},
      {"ConvertLengthOutOfRange",
       ss,
       {"SELECT CONVERT(VARCHAR(2), NAME) FROM DOCSADM.ITEMS WHERE ID = 1",
        "SELECT CONVERT(VARCHAR(9000), NAME) FROM DOCSADM.ITEMS WHERE ID = 1"},
       false},
      {"DecimalCast", ss, {"SELECT CAST(1.5 AS INT)", "SELECT CAST(2.7 AS INT)"}, false},
      {"TextCastThatFails", ss, {"SELECT CAST('12' AS INT)", "SELECT CAST('x2' AS INT)"}, true},
      {"ColumnAlias",
       ss,
       {"SELECT NAME 'First' FROM DOCSADM.ITEMS WHERE ID = 1",
        "SELECT NAME 'Second' FROM DOCSADM.ITEMS WHERE ID = 2"},
       false},
      {"ColumnAliasAfterAs",
       ss,
       {"SELECT NAME AS 'First' FROM DOCSADM.ITEMS WHERE ID = 1",
        "SELECT NAME AS 'Second' FROM DOCSADM.ITEMS WHERE ID = 2"},
       false},
      {"UnnamedLiteralColumn",
       ss,
       {"SELECT 7, NAME FROM DOCSADM.ITEMS WHERE ID = 1", "SELECT 8, NAME FROM DOCSADM.ITEMS WHERE ID = 2"},
       true},
      {"LiteralColumnBesideStar",
       ss,
       {"SELECT *, 7 FROM DOCSADM.ITEMS WHERE ID = 1", "SELECT *, 8 FROM DOCSADM.ITEMS WHERE ID = 2"},
       false},
      {"Concatenation",
       ss,
       {"SELECT 'a' + NAME FROM DOCSADM.ITEMS WHERE ID = 1",
        "SELECT 'b' + NAME FROM DOCSADM.ITEMS WHERE ID = 2"},
       true},
      {"ConcatenationOracle",
       ora,
       {"SELECT 'a' || NAME FROM DOCSADM.ITEMS WHERE ID = 1",
        "SELECT 'b' || NAME FROM DOCSADM.ITEMS WHERE ID = 2"},
       true},
      {"LikePatterns",
       ss,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE NAME LIKE 'Al%'",
        "SELECT ID FROM DOCSADM.ITEMS WHERE NAME LIKE '%ta'"},
       true},
      {"LikeWithEscape",
       ss,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE NAME LIKE 'Al%'",
        "SELECT ID FROM DOCSADM.ITEMS WHERE NAME LIKE 'A!%%' ESCAPE '!'"},
       false},
      {"LikeOracle",
       ora,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE NAME LIKE 'Al%'",
        "SELECT ID FROM DOCSADM.ITEMS WHERE NAME LIKE 'al%'"},
       true},
      {"InListsOfOtherLengths",
       ss,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE ID IN (1, 2)",
        "SELECT ID FROM DOCSADM.ITEMS WHERE ID IN (1, 2, 3)"},
       false},
      {"InListsOfOneLength",
       ora,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE ID IN (1, 2)", "SELECT ID FROM DOCSADM.ITEMS WHERE ID IN (3, 4)"},
       true},
      {"InListPastTheOracleLimit", ora, {InList(1000), InList(1001)}, false},
      {"ShapesInTurns", ss, ShapesInTurns(), true},
      {"ShapesInTurnsOracle", ora, ShapesInTurns(), true},
      {"DateArithmetic",
       ss,
       {"SELECT CONVERT(DATETIME, '2024-01-31') + 1", "SELECT CONVERT(DATETIME, '2024-02-28') + 30"},
       true},
      {"DateArithmeticOracle",
       ora,
       {"SELECT TO_DATE('2024-01-31', 'YYYY-MM-DD') + 1 FROM DUAL",
        "SELECT TO_DATE('28.02.2024', 'DD.MM.YYYY') + 30 FROM DUAL"},
       true},
      {"NegativeNumbers",
       ss,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE SIZE > -5", "SELECT ID FROM DOCSADM.ITEMS WHERE SIZE > - 50"},
       false},
      {"NumbersPastWholeRange",
       ss,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE SIZE < 99999999999999999999",
        "SELECT ID FROM DOCSADM.ITEMS WHERE SIZE < 99999999999999999998"},
       false},
      {"DivisionByZero",
       ss,
       {"SELECT SIZE / 2 FROM DOCSADM.ITEMS WHERE ID = 1", "SELECT SIZE / 0 FROM DOCSADM.ITEMS WHERE ID = 1"},
       true},
      {"ValueTooLong",
       ora,
       {"INSERT INTO DOCSADM.ITEMS (ID, NAME, SIZE) VALUES (5, 'Echo', 50)",
        "INSERT INTO DOCSADM.ITEMS (ID, NAME, SIZE) VALUES (6, 'A name far longer than twenty', 60)"},
       true},
      {"ScalarSubqueryOfSeveralRows",
       ss,
       {"UPDATE DOCSADM.ITEMS SET SIZE = (SELECT SIZE FROM DOCSADM.ITEMS WHERE ID = 1) WHERE ID = 4",
        "UPDATE DOCSADM.ITEMS SET SIZE = (SELECT SIZE FROM DOCSADM.ITEMS WHERE ID > 1) WHERE ID = 3"},
       false},
      {"ScalarSubquerySameShape",
       ss,
       {"UPDATE DOCSADM.ITEMS SET SIZE = (SELECT SIZE FROM DOCSADM.ITEMS WHERE ID > 3) WHERE ID = 4",
        "UPDATE DOCSADM.ITEMS SET SIZE = (SELECT SIZE FROM DOCSADM.ITEMS WHERE ID > 1) WHERE ID = 3"},
       true},
      {"ForeignFunctionOracle",
       ora,
       {"SELECT LEN(NAME) FROM DOCSADM.ITEMS WHERE ID = 1",
        "SELECT LEN(NAME) FROM DOCSADM.ITEMS WHERE ID = 2"},
       false},
      {"ConditionalBatch",
       ss,
       {"IF EXISTS (SELECT 1 FROM DOCSADM.ITEMS WHERE ID = 1) UPDATE DOCSADM.ITEMS SET SIZE = 5 WHERE ID = 1",
        "IF EXISTS (SELECT 1 FROM DOCSADM.ITEMS WHERE ID = 9) UPDATE DOCSADM.ITEMS SET SIZE = 6 "
        "WHERE ID = 2"},
       false},
      {"ParameterMarkInTheText",
       ss,
       {"SELECT ? FROM DOCSADM.ITEMS WHERE ID = 1", "SELECT ? FROM DOCSADM.ITEMS WHERE ID = 2"},
       false},
      {"SyntaxErrorNearALiteral",
       ss,
       {"SELECT ID FROM DOCSADM.ITEMS WHERE ID IN (1 2)", "SELECT ID FROM DOCSADM.ITEMS WHERE ID IN (3 4)"},
       false},
      {"ColumnAddedBetween",
       ss,
       {"SELECT * FROM DOCSADM.ITEMS WHERE ID = 1", "ALTER TABLE DOCSADM.ITEMS ADD EXTRA INT NULL",
        "SELECT * FROM DOCSADM.ITEMS WHERE ID = 2"},
       false},
      {"ColumnAddedBetweenOracle",
       ora,
       {"SELECT * FROM DOCSADM.ITEMS WHERE ID = 1", "ALTER TABLE DOCSADM.ITEMS ADD (EXTRA NUMBER NULL)",
        "SELECT * FROM DOCSADM.ITEMS WHERE ID = 2"},
       false},
      {"TableDroppedBetween",
       ss,
       {"SELECT NAME FROM DOCSADM.ITEMS WHERE ID = 1", "DROP TABLE DOCSADM.ITEMS",
        "SELECT NAME FROM DOCSADM.ITEMS WHERE ID = 2"},
       false},
      {"TableMadeAnewBetweenOracle",
       ora,
       {"INSERT INTO DOCSADM.ITEMS (ID, NAME, SIZE) VALUES (5, 'Echo', 50)", "DROP TABLE DOCSADM.ITEMS",
        "CREATE TABLE DOCSADM.ITEMS (SIZE NUMBER NULL, NAME VARCHAR2(4) NULL, ID NUMBER NULL)",
        "INSERT INTO DOCSADM.ITEMS (ID, NAME, SIZE) VALUES (6, 'Foxtrot', 60)",
        "INSERT INTO DOCSADM.ITEMS (ID, NAME, SIZE) VALUES (7, 'Golf', 70)"},
       true},
  };
}

// One fresh session on one library of the engine, sharing translations by shape or not.
struct Station {
  // Each step needs the one before it. The options name a directory inside this station's
  // temporary directory, and the simulator opens the session made from them. The caching flag is
  // set before the application and SQL object are created, so no statement runs under the other
  // setting. The SQL object then takes the logged-on application's security token and the library.
  Station(Engine engine, bool shareShapes) {
    InitOptions options;
    // A separate session directory per station keeps the sharing and non-sharing sessions from
    // reading each other's files.
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = {{kLibrary, engine}};
    QString error;
    // Open takes the session that InitSession builds, and both calls report into the same error
    // string. The test checks only that the SQL object exists afterwards.
    sim = Simulator::Open(InitSession(options, &error), &error);
    // This flag is the only difference between the two stations of a case.
    sim->Hooks().CacheStatements = shareShapes;
    app = sim->CreateApplication();
    // The logon comes before SecurityToken is read for the SQL object below.
    app->Logon(0);
    sql = sim->CreateSqlObject();
    sql->SetToken(app->SecurityToken());
    sql->SetLibrary(kLibrary);
  }
  // Asks the library's statement cache whether this text would run on a translation learned
  // earlier. The test calls it before running the statement, so the answer reflects only the
  // statements run before it.
  bool Shares(const QString& statement) {
    return sim->Session()->Database(kLibrary)->Statements().Shares(statement);
  }

  // Declared before sim, so it is constructed first, in time for the constructor to use its path.
  // Members are destroyed in reverse order, so the simulator goes before the directory is removed.
  QTemporaryDir dir;
  std::unique_ptr<Simulator> sim;
  // Kept for the station's lifetime. The SQL object below is given this application's token.
  dm::DmApplicationPtr app;
  // Null if the station could not be set up. Each test asserts on it before running statements.
  dm::DmSqlObjectPtr sql;
};

// Flattens everything a run reports into one string: execute code, error number and text, rows
// affected, row count, column names, and rows with values joined by '|' and rows by ';'. Comparing
// the two stations' strings compares all fields at once, and a failure prints both whole.
QString Describe(const Result& r) {
  QStringList rows;
  for (const auto& row : r.Rows) rows << QStringList(row.begin(), row.end()).join(u'|');
  return QStringLiteral("execute %1, error %2 '%3', affected %4, %5 rows [%6]: %7")
      .arg(QString::number(r.Execute), QString::number(r.ErrorNumber), r.ErrorText,
           QString::number(r.RowsAffected), QString::number(r.RowCount), r.Columns.join(u','),
           rows.join(u';'));
}

// One line per logged statement: library, sent text, translated text, error, rows affected and row
// count. Because the translated text is part of each line, the two stations must log the same
// translation for every statement, including one run on a shared translation with other literals.
QStringList Describe(const std::vector<StatementRecord>& log) {
  QStringList lines;
  for (const StatementRecord& s : log)
    lines << QStringLiteral("%1 | %2 | %3 | %4 '%5' | %6 | %7")
                 .arg(s.Library, s.Text, s.Translated, QString::number(s.ErrorNumber), s.ErrorText,
                      QString::number(s.RowsAffected), QString::number(s.RowCount));
  return lines;
}

// Holds no state. Each case builds its own two stations inside the test body.
class StatementCacheTable : public ::testing::TestWithParam<CacheCase> {};

// Runs seed, case statements and the contents query in the same order on both stations. Each
// statement's description must match across the two, the cache's answer is checked once before the
// last case statement, and the whole statement logs must match at the end.
TEST_P(StatementCacheTable, SharedTranslationsGiveWhatOwnTranslationsGive) {
  const CacheCase& c = GetParam();
  // The sharing station is the one asked whether a statement shares. The other runs every
  // statement on its own translation and serves as the reference.
  Station shared(c.Db, true);
  Station single(c.Db, false);
  // Stops the case before any statement if either station failed to produce a SQL object.
  ASSERT_TRUE(shared.sql && single.sql);
  // Worked example for KeyedSelect: 5 seed statements, 2 case statements and 1 contents query make
  // 8, so the check below fires at index 6, on the ID = 2 select.
  const QStringList statements = Seed(c.Db) + c.Statements + QStringList{kContents};
  for (qsizetype i = 0; i < statements.size(); ++i) {
    const QString& statement = statements[i];
    // Shares is asked before that statement runs, so it reports what the earlier statements left
    // in the cache, not what this one adds.
    if (i == statements.size() - 2) {
      EXPECT_EQ(shared.Shares(statement), c.LastShares) << statement.toStdString();
    }
    // C++ leaves unspecified which of the two RunStatement calls runs first. The stations share no
    // state, so either order gives the same pair.
    EXPECT_EQ(Describe(RunStatement(*shared.sql, statement)), Describe(RunStatement(*single.sql, statement)))
        << statement.toStdString();
  }
  // Compares the complete logs after the contents query, so a difference in any earlier
  // translation fails the case even when the result strings matched.
  EXPECT_EQ(Describe(shared.sim->Hooks().Statements), Describe(single.sim->Hooks().Statements));
}

// The generator is ValuesIn over the table that Cases() returns when the suite is instantiated.
INSTANTIATE_TEST_SUITE_P(Shapes, StatementCacheTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CacheCase>& info) {
                           // Gives each instance its case name in place of an index, so a failure
                           // names its case.
                           return std::string(info.param.Name);
                         });

// A statement kept prepared reads the columns the table has when it runs again, also after a
// change of the schema that did not pass through the SQL object (another workstation's).
TEST(StatementCacheTest, KeptStatementSeesAColumnAddedBehindIt) {
  // A single sharing station is enough here. The question is what a kept statement reads, not how
  // it compares with another session.
  Station station(Engine::SqlServer, true);
  ASSERT_TRUE(station.sql);
  // The seed must succeed completely, or the column counts below would have nothing to stand on.
  for (const QString& statement : Seed(Engine::SqlServer))
    ASSERT_EQ(RunStatement(*station.sql, statement).Execute, 0);
  // The same text is run twice, so the second run can reuse what the first one kept.
  const QString query = QStringLiteral("SELECT * FROM DOCSADM.ITEMS WHERE ID = 1");
  // The first run sees the three seeded columns and leaves the statement kept.
  ASSERT_EQ(RunStatement(*station.sql, query).Columns.size(), 3);
  // This reaches the library's database directly, so the ALTER below does not pass through the SQL
  // object.
  auto db = station.sim->Session()->Database(kLibrary);
  // The DEFAULT fills the new column in the existing rows, so the row with ID 1 reads 7 in it.
  ASSERT_TRUE(db->Exec(QStringLiteral("ALTER TABLE DOCSADM.ITEMS ADD COLUMN EXTRA INT DEFAULT 7")));
  // Same text as before, run after the schema change.
  const Result after = RunStatement(*station.sql, query);
  // The kept statement must report the added column, fourth and last.
  EXPECT_EQ(after.Columns, QStringList({"ID", "NAME", "SIZE", "EXTRA"}));
  // Row 0 is ID 1 and column 3 is EXTRA, so its value must be the default.
  EXPECT_EQ(after.Value(0, 3), QStringLiteral("7"));
}

// A cache of two: whichever entry was used longest ago goes, however long ago it was added.
TEST(LruCacheTest, DropsTheEntryUsedLongestAgo) {
  // Capacity 2. Trace: insert a, then b. Finding a makes it the most recently used. Inserting c
  // then removes b, although a was inserted first.
  LruCache<int> cache(2);
  cache.Insert(QStringLiteral("a"), 1);
  cache.Insert(QStringLiteral("b"), 2);
  // This lookup is what counts as a use. Without it, a would be the entry used longest ago and
  // would be the one dropped.
  ASSERT_NE(cache.Find(QStringLiteral("a")), nullptr);
  cache.Insert(QStringLiteral("c"), 3);
  // The capacity holds after the third insert.
  EXPECT_EQ(cache.Size(), 2);
  EXPECT_EQ(cache.Find(QStringLiteral("b")), nullptr);
  ASSERT_NE(cache.Find(QStringLiteral("a")), nullptr);
  // Find returns a pointer to the stored value, or nullptr when the key is absent, as the check on
  // b shows.
  EXPECT_EQ(*cache.Find(QStringLiteral("a")), 1);
  // Inserting a key already present replaces its value and adds no entry, so the size stays 2.
  cache.Insert(QStringLiteral("a"), 4);
  EXPECT_EQ(cache.Size(), 2);
  EXPECT_EQ(*cache.Find(QStringLiteral("a")), 4);
  // Re-inserting a dropped nothing, so c is still present with its own value.
  EXPECT_EQ(*cache.Find(QStringLiteral("c")), 3);
}

}  // namespace
}  // namespace amb::dmsim::test
