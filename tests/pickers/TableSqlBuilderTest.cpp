/*
 * Tests BuildSQLStatement, which turns a library's data-dictionary rows into the SQL text for one
 * table and one statement kind. The golden cases compare the built text exactly on each engine. In
 * that text the owner stays as the [OWNER] placeholder and the values to fill in appear as
 * #COLUMN# markers. Further tests cover the columns the writing kinds leave out, the statement
 * cache kept per library, the log lines each build writes, the alias counter used for joined
 * tables, and whether built statements run on the simulated engines.
 */
#include <gtest/gtest.h>

#include "PickersFixture.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlRunner.h"
#include "pickers/ColumnTable.h"
#include "pickers/TableSqlBuilder.h"

using namespace amb;
using namespace amb::test;

namespace {

// ITEMS: a key, a name and a foreign key into PEOPLE, whose key is USER_ID.
// EVENTS: date and time columns, and LAST_UPDATE, which statements that write never name.
// KEYS4: four key columns and no primary column.
// CHAIN: a key that is a foreign key into APPS2, whose own key points on into VENDORS.
// LOOSE: a foreign key into a table the dictionary does not describe, and name-like columns.
// NOKEYS: a primary and a name column, but no key.
const std::vector<DictionaryRow> kDictionary = {
    {"ITEMS", "SYSTEM_ID", "P", 4},
    {"ITEMS", "CODE", "C", 3},
    {"ITEMS", "ITEM_NAME", "", 0},
    {"ITEMS", "TYPIST_ID", "F", 4, "SYSTEM_ID", "PEOPLE"},
    {"EVENTS", "SYSTEM_ID", "P", 4},
    {"EVENTS", "EVENT_CODE", "C", 0},
    {"EVENTS", "EVENT_DATE", "N", 8},
    {"EVENTS", "EVENT_TIME", "N", 2},
    {"EVENTS", "LAST_UPDATE", "N", 1},
    {"KEYS4", "K1", "C", 0},
    {"KEYS4", "K2", "C", 0},
    {"KEYS4", "K3", "C", 0},
    {"KEYS4", "K4", "C", 0},
    {"CHAIN", "SYSTEM_ID", "P", 4},
    {"CHAIN", "CODE", "C", 0},
    {"CHAIN", "APP_ID", "X", 4, "SYSTEM_ID", "APPS2"},
    {"APPS2", "APP_CODE", "X", 4, "SYSTEM_ID", "VENDORS"},
    {"VENDORS", "VENDOR_CODE", "C", 0},
    {"LOOSE", "SYSTEM_ID", "P", 4},
    {"LOOSE", "CODE", "C", 0},
    {"LOOSE", "DESCRIPTION", "N", 0},
    {"LOOSE", "full_name", "N", 0},
    {"LOOSE", "OWNER_ID", "F", 4, "SYSTEM_ID", "NOWHERE"},
    {"NOKEYS", "SYSTEM_ID", "P", 4},
    {"NOKEYS", "NOKEY_NAME", "N", 0},
    {"PEOPLEGROUPS", "PEOPLE_SYSTEM_ID", "F", 4, "SYSTEM_ID", "PEOPLE"},
    {"PEOPLEGROUPS", "GROUPS_SYSTEM_ID", "F", 4, "SYSTEM_ID", "GROUPS"},
};

// Says which engine or engines a golden row is checked on.
enum class Engines { SqlServer, Oracle, Both };

// One expected build. An empty Statement means the builder is expected to return empty text for
// that table and kind.
struct GoldenCase {
  const char* Name;
  Engines On;
  const char* Table;
  const char* Kind;
  const char* Statement;
};

// Short names that keep the rows of the golden table on one line each.
constexpr Engines kSql = Engines::SqlServer;
constexpr Engines kOra = Engines::Oracle;
constexpr Engines kBoth = Engines::Both;

// Worked example from ITEMS: the P column SYSTEM_ID leads the keys-and-names list, and the C
// column CODE is upper-cased and aliased as a key. ITEM_NAME comes in as a name. The F column
// TYPIST_ID into PEOPLE is read as PEOPLE's key through alias AA, joined with the engine's
// outer-join operator. The writing kinds turn that foreign key into a #REF: sub-query that finds
// SYSTEM_ID from the typed USER_ID.
const GoldenCase
    kGolden
        [] =
            {
                // The worked dictionary, every kind; all but the outer join read the same on both engines.
                {"ItemsSelect", kSql, "ITEMS", "SELECT",
                 R"(SELECT [OWNER].ITEMS.SYSTEM_ID, [OWNER].ITEMS.CODE, [OWNER].ITEMS.ITEM_NAME, AA.USER_ID "TYPIST_ID" FROM [OWNER].ITEMS, [OWNER].PEOPLE AA WHERE AA.SYSTEM_ID =* [OWNER].ITEMS.TYPIST_ID)"},
                {"ItemsKeysAndNames", kBoth, "ITEMS", "SELALLKEYSANDNAMES",
                 R"(SELECT [OWNER].ITEMS.SYSTEM_ID, UPPER([OWNER].ITEMS.CODE) "CODE", [OWNER].ITEMS.ITEM_NAME FROM [OWNER].ITEMS)"},
                {"ItemsAllKeys", kBoth, "ITEMS", "SELALLKEYS",
                 R"(SELECT UPPER([OWNER].ITEMS.CODE) "CODE" FROM [OWNER].ITEMS)"},
                {"ItemsKeysOrdered", kBoth, "ITEMS", "SELKEYSORDERED",
                 R"(SELECT [OWNER].ITEMS.SYSTEM_ID, UPPER([OWNER].ITEMS.CODE) "CODE" FROM [OWNER].ITEMS ORDER BY RTRIM(LTRIM([OWNER].ITEMS.CODE)))"},
                {"ItemsSidFromKey", kBoth, "ITEMS", "SELSIDFROMKEY",
                 "SELECT SYSTEM_ID FROM [OWNER].ITEMS WHERE CODE = '#CODE#'"},
                {"ItemsInsert", kBoth, "ITEMS", "INSERT",
                 "INSERT INTO [OWNER].ITEMS (SYSTEM_ID, CODE, ITEM_NAME, TYPIST_ID) VALUES(#SYSTEM_ID#, '#CODE#', '#ITEM_NAME#', #REF:SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '#TYPIST_ID#'#)"},
                {"ItemsUpdate", kBoth, "ITEMS", "UPDATE",
                 "UPDATE [OWNER].ITEMS SET CODE = '#CODE#', ITEM_NAME = '#ITEM_NAME#', TYPIST_ID = #REF:SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '#TYPIST_ID#'#"},
                {"ItemsUpdateFromKey", kBoth, "ITEMS", "UPDATEFROMKEY",
                 "UPDATE [OWNER].ITEMS SET CODE = '#CODE#', ITEM_NAME = '#ITEM_NAME#', TYPIST_ID = #REF:SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '#TYPIST_ID#'# WHERE CODE = '#CODE#'"},
                {"ItemsDelete", kBoth, "ITEMS", "DELETE", "DELETE FROM [OWNER].ITEMS"},
                {"ItemsDeleteFromKey", kBoth, "ITEMS", "DELETEFROMKEY",
                 "DELETE FROM [OWNER].ITEMS WHERE CODE = '#CODE#'"},
                // On Oracle the outer join is written the other way round.
                {"ItemsSelectOracle", kOra, "ITEMS", "SELECT",
                 R"(SELECT [OWNER].ITEMS.SYSTEM_ID, [OWNER].ITEMS.CODE, [OWNER].ITEMS.ITEM_NAME, AA.USER_ID "TYPIST_ID" FROM [OWNER].ITEMS, [OWNER].PEOPLE AA WHERE AA.SYSTEM_ID (+) = [OWNER].ITEMS.TYPIST_ID)"},
                // Dates and times: Oracle reads them through TO_DATE; LAST_UPDATE is written by nobody.
                {"EventsInsert", kSql, "EVENTS", "INSERT",
                 "INSERT INTO [OWNER].EVENTS (SYSTEM_ID, EVENT_CODE, EVENT_DATE, EVENT_TIME) VALUES(#SYSTEM_ID#, '#EVENT_CODE#', '#EVENT_DATE#', '#EVENT_TIME#')"},
                {"EventsInsertOracle", kOra, "EVENTS", "INSERT",
                 "INSERT INTO [OWNER].EVENTS (SYSTEM_ID, EVENT_CODE, EVENT_DATE, EVENT_TIME) VALUES(#SYSTEM_ID#, '#EVENT_CODE#', TO_DATE('#EVENT_DATE#', 'DD-MON-RRRR'), TO_DATE('#EVENT_TIME#', 'HH24:MI:SS'))"},
                {"EventsUpdateOracle", kOra, "EVENTS", "UPDATE",
                 "UPDATE [OWNER].EVENTS SET EVENT_CODE = '#EVENT_CODE#', EVENT_DATE = TO_DATE('#EVENT_DATE#', 'DD-MON-RRRR'), EVENT_TIME = TO_DATE('#EVENT_TIME#', 'HH24:MI:SS')"},
                {"EventsSelectSeesLastUpdate", kSql, "EVENTS", "SELECT",
                 "SELECT [OWNER].EVENTS.SYSTEM_ID, [OWNER].EVENTS.EVENT_CODE, [OWNER].EVENTS.EVENT_DATE, [OWNER].EVENTS.EVENT_TIME, [OWNER].EVENTS.LAST_UPDATE FROM [OWNER].EVENTS"},
                // Key ordering: the first two keys keep their place, every further one goes in front.
                {"FourKeys", kSql, "KEYS4", "SELALLKEYS",
                 R"(SELECT UPPER([OWNER].KEYS4.K4) "K4", UPPER([OWNER].KEYS4.K3) "K3", UPPER([OWNER].KEYS4.K1) "K1", UPPER([OWNER].KEYS4.K2) "K2" FROM [OWNER].KEYS4)"},
                {"FourKeysOrdered", kSql, "KEYS4", "SELKEYSORDERED",
                 R"(SELECT [OWNER].KEYS4.SYSTEM_ID, UPPER([OWNER].KEYS4.K4) "K4", UPPER([OWNER].KEYS4.K3) "K3", UPPER([OWNER].KEYS4.K1) "K1", UPPER([OWNER].KEYS4.K2) "K2" FROM [OWNER].KEYS4 ORDER BY RTRIM(LTRIM([OWNER].KEYS4.K4)), RTRIM(LTRIM([OWNER].KEYS4.K3)), RTRIM(LTRIM([OWNER].KEYS4.K2)), RTRIM(LTRIM([OWNER].KEYS4.K1)))"},
                {"FourKeysDelete", kSql, "KEYS4", "DELETEFROMKEY",
                 "DELETE FROM [OWNER].KEYS4 WHERE K4 = '#K4#' AND K3 = '#K3#' AND K2 = '#K2#' AND K1 = '#K1#'"},
                // A chained foreign key: followed one table further with a new alias; the join to the table
                // in
                // between becomes an inner join, and its key condition nests inside the first sub-query.
                {"ChainKeysAndNames", kSql, "CHAIN", "SELALLKEYSANDNAMES",
                 R"(SELECT [OWNER].CHAIN.SYSTEM_ID, UPPER(AB.VENDOR_CODE) "VENDOR_CODE", UPPER([OWNER].CHAIN.CODE) "CODE", UPPER(AA.APP_CODE) "APP_CODE" FROM [OWNER].CHAIN, [OWNER].APPS2 AA, [OWNER].VENDORS AB WHERE AA.SYSTEM_ID = [OWNER].CHAIN.APP_ID AND AB.SYSTEM_ID = AA.APP_CODE)"},
                {"ChainAllKeys", kSql, "CHAIN", "SELALLKEYS", R"(SELECT UPPER(AB.VENDOR_CODE) "VENDOR_CODE", UPPER([OWNER].CHAIN.CODE) "CODE", UPPER(AA.APP_CODE) "APP_CODE" FROM [OWNER].CHAIN, [OWNER].APPS2 AA, [OWNER].VENDORS AB WHERE AA.SYSTEM_ID = [OWNER].CHAIN.APP_ID AND AB.SYSTEM_ID =* AA.APP_CODE)"},
                {"ChainAllKeysOracle", kOra, "CHAIN", "SELALLKEYS",
                 R"(SELECT UPPER(AB.VENDOR_CODE) "VENDOR_CODE", UPPER([OWNER].CHAIN.CODE) "CODE", UPPER(AA.APP_CODE) "APP_CODE" FROM [OWNER].CHAIN, [OWNER].APPS2 AA, [OWNER].VENDORS AB WHERE AA.SYSTEM_ID = [OWNER].CHAIN.APP_ID AND AB.SYSTEM_ID (+) = AA.APP_CODE)"},
                {"ChainDeleteFromKey", kSql, "CHAIN", "DELETEFROMKEY",
                 "DELETE FROM [OWNER].CHAIN WHERE CODE = '#CODE#' AND APP_ID = (SELECT SYSTEM_ID FROM [OWNER].APPS2 WHERE APP_CODE = '#APP_ID#' AND APP_CODE = (SELECT SYSTEM_ID FROM [OWNER].VENDORS WHERE VENDOR_CODE = '#APP_CODE#'))"},
                {"ChainInsert", kSql, "CHAIN", "INSERT",
                 "INSERT INTO [OWNER].CHAIN (SYSTEM_ID, CODE, APP_ID) VALUES(#SYSTEM_ID#, '#CODE#', (#REF:SELECT SYSTEM_ID FROM [OWNER].APPS2 WHERE APP_CODE = '#APP_ID#' AND APP_CODE = (#REF:SELECT SYSTEM_ID FROM [OWNER].VENDORS WHERE VENDOR_CODE = '#APP_CODE#'#)#))"},
                {"ChainUpdate", kSql, "CHAIN", "UPDATE",
                 "UPDATE [OWNER].CHAIN SET CODE = '#CODE#', APP_ID = (#REF:SELECT SYSTEM_ID FROM [OWNER].APPS2 WHERE APP_CODE = '#APP_ID#' AND APP_CODE = (#REF:SELECT SYSTEM_ID FROM [OWNER].VENDORS WHERE VENDOR_CODE = '#APP_CODE#'#)#)"},
                // A foreign key into a table without keys is an ordinary column; only upper-case NAME or DESC
                // columns of the table's own are names.
                {"LooseSelect", kSql, "LOOSE", "SELECT",
                 "SELECT [OWNER].LOOSE.SYSTEM_ID, [OWNER].LOOSE.CODE, [OWNER].LOOSE.DESCRIPTION, [OWNER].LOOSE.full_name, [OWNER].LOOSE.OWNER_ID FROM [OWNER].LOOSE"},
                {"LooseKeysAndNames", kSql, "LOOSE", "SELALLKEYSANDNAMES",
                 R"(SELECT [OWNER].LOOSE.SYSTEM_ID, UPPER([OWNER].LOOSE.CODE) "CODE", [OWNER].LOOSE.DESCRIPTION FROM [OWNER].LOOSE)"},
                // The link table joins its tables with inner joins.
                {"PeopleGroupsSelect", kSql, "PEOPLEGROUPS", "SELECT",
                 R"(SELECT AA.USER_ID "PEOPLE_SYSTEM_ID", AB.GROUP_ID "GROUPS_SYSTEM_ID" FROM [OWNER].PEOPLE AA, [OWNER].GROUPS AB, [OWNER].PEOPLEGROUPS WHERE AA.SYSTEM_ID = [OWNER].PEOPLEGROUPS.PEOPLE_SYSTEM_ID AND AB.SYSTEM_ID = [OWNER].PEOPLEGROUPS.GROUPS_SYSTEM_ID)"},
                // Without a key there is nothing to select or to find a row by.
                {"NoKeysKeysAndNames", kSql, "NOKEYS", "SELALLKEYSANDNAMES", ""},
                {"NoKeysDeleteFromKey", kSql, "NOKEYS", "DELETEFROMKEY", ""},
                {"NoKeysDelete", kSql, "NOKEYS", "DELETE", "DELETE FROM [OWNER].NOKEYS"},
                // Tables and kinds the builder does not know.
                {"NotInDictionary", kSql, "NOSUCHTABLE", "SELALLKEYSANDNAMES", ""},
                {"UnknownKind", kSql, "ITEMS", "SELECTALL", ""},
                // The fixed folder statement answers only the kind in upper case.
                {"FixedFolderSelect", kSql, "FOLDER", "SELECT",
                 "SELECT F.SYSTEM_ID, F.DOCNUMBER, F.PATH, P.DOCNAME, T.USER_ID FROM [OWNER].FOLDER F, [OWNER].PROFILE P, [OWNER].PEOPLE T WHERE P.DOCNUMBER = F.DOCNUMBER AND T.SYSTEM_ID = P.TYPIST"},
                {"FolderSelectInLowerCase", kSql, "FOLDER", "select",
                 "SELECT [OWNER].FOLDER.SYSTEM_ID, [OWNER].FOLDER.DOCNUMBER, [OWNER].FOLDER.PATH, [OWNER].FOLDER.DESCRIPTION, [OWNER].FOLDER.LAST_UPDATE FROM [OWNER].FOLDER"},
                // The owner's prefix is dropped only in the owner's own case.
                {"OwnerPrefix", kSql, "DOCSADM.ITEMS", "SELALLKEYS",
                 R"(SELECT UPPER([OWNER].ITEMS.CODE) "CODE" FROM [OWNER].ITEMS)"},
                {"OwnerPrefixOtherCase", kSql, "docsadm.ITEMS", "SELALLKEYS", ""},
};

// A row on one engine; a row that reads the same on both is run on Oracle under its name and "Oracle".
struct GoldenRun {
  // The test name for this run. Rows marked for both engines get "Oracle" added on the Oracle run,
  // so the two names differ.
  std::string Name;
  // The engine that the main library is started on for this run.
  Engine Db;
  // Points into kGolden, which lives for the whole program, so this pointer stays valid.
  const GoldenCase* Case;
};

// Expands each golden row into its runs. A row marked for SQL Server or Oracle gives one run under
// its own name. A row marked for both gives a SQL Server run and an Oracle run. Example:
// ItemsAllKeys gives ItemsAllKeys on SQL Server and ItemsAllKeysOracle on Oracle.
std::vector<GoldenRun> GoldenRuns() {
  std::vector<GoldenRun> runs;
  for (const GoldenCase& c : kGolden) {
    // Covers both kSql and kBoth, so every row not limited to Oracle is checked on SQL Server.
    if (c.On != kOra) runs.push_back({c.Name, Engine::SqlServer, &c});
    if (c.On == kOra) runs.push_back({c.Name, Engine::Oracle, &c});
    if (c.On == kBoth) runs.push_back({std::string(c.Name) + "Oracle", Engine::Oracle, &c});
  }
  return runs;
}

// Lets gtest print a parameter by its name instead of its raw bytes in failure messages.
void PrintTo(const GoldenRun& run, std::ostream* os) {
  *os << run.Name;
}

// Parameterised on one GoldenRun, so each golden row and engine pair is a separate test.
class GoldenStatements : public PickersFixture, public ::testing::WithParamInterface<GoldenRun> {};

// Each run starts fresh libraries on its engine and adds the dictionary rows, numbered from 9001.
// The built text must then equal the golden text character for character.
TEST_P(GoldenStatements, BuiltFromTheDictionary) {
  const GoldenRun& run = GetParam();
  StartLibraries(run.Db);
  AddDictionary(kDictionary);
  EXPECT_EQ(BuildSQLStatement(state, QLatin1String(run.Case->Table), QLatin1String(run.Case->Kind)),
            QLatin1String(run.Case->Statement));
}

// Test names come from GoldenRun::Name, which must therefore be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Kinds, GoldenStatements, ::testing::ValuesIn(GoldenRuns()),
                         [](const auto& info) { return info.param.Name; });

// Columns that the writing kinds leave out, and the kinds that still see them.
class ColumnExclusions : public PickersFixture {};

// Adding EMAIL_ADDRESS for PEOPLE to TRELSYNC_EXCLUSION puts it beside the login and update
// columns. INSERT, UPDATE and UPDATEFROMKEY must name none of the four columns, while SELECT must
// name all four. For SELALLKEYSANDNAMES the test only requires a non-empty build and checks no
// columns.
TEST_F(ColumnExclusions, WritingKindsNeverNameLoginAndUpdateColumns) {
  StartLibraries(Engine::SqlServer);
  Exec(kMain, QStringLiteral(
                  "CREATE TABLE \"DOCSADM\".TRELSYNC_EXCLUSION (TBNAME VARCHAR(32), COLNAME VARCHAR(32))"));
  Exec(kMain,
       QStringLiteral("INSERT INTO \"DOCSADM\".TRELSYNC_EXCLUSION VALUES ('PEOPLE', 'EMAIL_ADDRESS')"));
  struct Case {
    const char* Kind;
    bool Excludes;
  };
  for (const Case& c : {Case{"INSERT", true}, Case{"UPDATE", true}, Case{"UPDATEFROMKEY", true},
                        Case{"SELECT", false}, Case{"SELALLKEYSANDNAMES", false}}) {
    const QString statement = BuildSQLStatement(state, QStringLiteral("PEOPLE"), QLatin1String(c.Kind));
    ASSERT_FALSE(statement.isEmpty()) << c.Kind;
    for (const char* column : {"LAST_LOGIN_DATE", "LAST_LOGIN_TIME", "LAST_UPDATE", "EMAIL_ADDRESS"}) {
      if (c.Excludes) {
        EXPECT_FALSE(statement.contains(QLatin1String(column))) << c.Kind << " " << column;
      } else if (QLatin1String(c.Kind) == QLatin1String("SELECT")) {
        EXPECT_TRUE(statement.contains(QLatin1String(column))) << c.Kind << " " << column;
      }
    }
  }
}

// The statement cache: a second request costs nothing, and another library builds its own.
class StatementCacheTest : public PickersFixture {};

// The first build stores one cache entry. The same table asked for in any letter case of the kind,
// or with the owner prefix, returns the same text. It runs no statement, writes no log line and
// adds no entry. The log is cleared before the mark, so the empty-log check covers only the
// repeated builds.
TEST_F(StatementCacheTest, SecondRequestRunsNoSqlAndWritesNoLog) {
  StartLibraries(Engine::SqlServer);
  const QString first =
      BuildSQLStatement(state, QStringLiteral("PEOPLE"), QStringLiteral("SELALLKEYSANDNAMES"));
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(state.Caches.StatementCacheCount, 1);
  ClearLog();
  const size_t mark = StatementMark();
  // The kind in another case finds the entry too.
  for (const char* kind : {"SELALLKEYSANDNAMES", "selallkeysandnames", "SelAllKeysAndNames"})
    EXPECT_EQ(BuildSQLStatement(state, QStringLiteral("PEOPLE"), QLatin1String(kind)), first) << kind;
  EXPECT_EQ(BuildSQLStatement(state, QStringLiteral("DOCSADM.PEOPLE"), QStringLiteral("SELALLKEYSANDNAMES")),
            first);
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  EXPECT_TRUE(LogText().isEmpty());
  EXPECT_EQ(state.Caches.StatementCacheCount, 1);
}

// The other library runs on Oracle and lists one extra name column for PEOPLE. The main text is
// built before that library is connected.
TEST_F(StatementCacheTest, AnotherLibraryBuildsItsOwnStatement) {
  StartLibraries(Engine::SqlServer, Engine::Oracle);
  // The second library describes PEOPLE with one more name column.
  Exec(
      kOther,
      QStringLiteral(
          "INSERT INTO \"DOCSADM\".DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME, CMSKEY, CMSTYPE) VALUES (9500, 'PEOPLE', 'NICK_NAME', 'N', 0)"));
  const QString mainText =
      BuildSQLStatement(state, QStringLiteral("PEOPLE"), QStringLiteral("SELALLKEYSANDNAMES"));
  // After switching, the same request runs dictionary statements again and returns the other
  // library's text, which ends with NICK_NAME. This makes two cache entries.
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  size_t mark = StatementMark();
  const QString otherText =
      BuildSQLStatement(state, QStringLiteral("PEOPLE"), QStringLiteral("SELALLKEYSANDNAMES"));
  EXPECT_FALSE(StatementsSince(mark).isEmpty());
  EXPECT_TRUE(otherText.endsWith(QLatin1String(", [OWNER].PEOPLE.NICK_NAME FROM [OWNER].PEOPLE")))
      << otherText.toStdString();
  EXPECT_FALSE(mainText.contains(QLatin1String("NICK_NAME")));
  EXPECT_EQ(state.Caches.StatementCacheCount, 2);

  // Back on the main library, the first text comes back from its own entry without running any
  // statement.
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  mark = StatementMark();
  EXPECT_EQ(BuildSQLStatement(state, QStringLiteral("PEOPLE"), QStringLiteral("SELALLKEYSANDNAMES")),
            mainText);
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
}

// NOKEYS has no key, so the build fails. Both attempts query the dictionary again and nothing is
// cached, so the count stays at 0.
TEST_F(StatementCacheTest, FailuresAreNotRemembered) {
  StartLibraries(Engine::SqlServer);
  AddDictionary(kDictionary);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const size_t mark = StatementMark();
    EXPECT_EQ(BuildSQLStatement(state, QStringLiteral("NOKEYS"), QStringLiteral("SELALLKEYSANDNAMES")),
              QString());
    EXPECT_FALSE(StatementsSince(mark).isEmpty()) << attempt;
  }
  EXPECT_EQ(state.Caches.StatementCacheCount, 0);
}

// What a build writes to the log, for the failures that tell different stories.
class BuilderLog : public PickersFixture {};

// The success case passes the kind in lower case. The log echoes the kind as given in the
// "Building" line, but upper-cases it in the "Assembling" line. The failure cases differ: a table
// missing from the dictionary logs the "Unable to create" line, while NOKEYS logs the unknown
// error and not that line.
TEST_F(BuilderLog, SuccessAndEachFailureLeaveTheirLines) {
  StartLibraries(Engine::SqlServer);
  AddDictionary(kDictionary);
  const QString unable = QStringLiteral("Error: Unable to create SQL Statement %1 for table %2");
  struct Case {
    const char* Table;
    const char* Kind;
    QStringList Present;
    QStringList Absent;
  };
  const Case cases[] = {
      {"ITEMS",
       "select",
       {QStringLiteral("Building select SQL Statement for table ITEMS in library MAINLIB"), EqualsLine(),
        QStringLiteral("Retrieving 6 column(s) from 4 row(s) from ITEMS"),
        QStringLiteral("Foreign column: TYPIST_ID (F) Alias:AA"),
        QStringLiteral("Fetching Key Information for table PEOPLE"),
        QStringLiteral("Table: PEOPLE Key: USER_ID (C)"), QStringLiteral("Assembling 5 item(s) for SELECT")},
       {}},
      {"KEYS4", "SELECT", {QStringLiteral("No foreign table(s) found for KEYS4")}, {}},
      {"NOSUCHTABLE", "SELECT", {unable.arg(QStringLiteral("SELECT"), QStringLiteral("NOSUCHTABLE"))}, {}},
      {"NOKEYS",
       "SELALLKEYS",
       {QStringLiteral("Error: An unknown error occurred")},
       {unable.arg(QStringLiteral("SELALLKEYS"), QStringLiteral("NOKEYS"))}},
  };
  // The log is cleared before each build, so each case sees only its own lines.
  for (const Case& c : cases) {
    ClearLog();
    BuildSQLStatement(state, QLatin1String(c.Table), QLatin1String(c.Kind));
    const QStringList lines = LogLines();
    for (const QString& line : c.Present)
      EXPECT_TRUE(lines.contains(line)) << c.Table << ": " << line.toStdString();
    for (const QString& line : c.Absent)
      EXPECT_FALSE(lines.contains(line)) << c.Table << ": " << line.toStdString();
  }
}

// Dropping the library object leaves no connected library, so the build returns empty text and
// logs an error that names the function and gives the reason.
TEST_F(BuilderLog, NoConnectedLibraryGivesNothing) {
  StartLibraries(Engine::SqlServer);
  state.Session.LibraryObject.reset();
  EXPECT_EQ(BuildSQLStatement(state, QStringLiteral("PEOPLE"), QStringLiteral("SELALLKEYSANDNAMES")),
            QString());
  EXPECT_TRUE(Logged(QStringLiteral("Error: was generated by BuildSQLStatement [No library is connected]")))
      << LogText().toStdString();
}

// Take returns two-letter aliases in order, skipping those that are SQL words. Worked example: AA
// is index 0, and AR is index 17. AS is skipped, so index 18 is AT and AZ is index 24, which puts
// BA at 25. Further on, BY is skipped, so BZ follows BX.
TEST(AliasCounterTest, SkipsTheWordsOfSql) {
  AliasCounter counter;
  QStringList aliases;
  for (int i = 0; i < 52; ++i) aliases << counter.Take();
  EXPECT_EQ(aliases.mid(0, 2), (QStringList{QStringLiteral("AA"), QStringLiteral("AB")}));
  EXPECT_EQ(aliases[18], QStringLiteral("AT"));
  EXPECT_FALSE(aliases.contains(QStringLiteral("AS")));
  const qsizetype bx = aliases.indexOf(QStringLiteral("BX"));
  ASSERT_GE(bx, 0);
  EXPECT_EQ(aliases[bx + 1], QStringLiteral("BZ"));
  EXPECT_EQ(aliases[25], QStringLiteral("BA"));
}

// The kind the system runs works on the simulated library in both dialects; the others that join
// with the old outer-join operators are refused there, as by the engines today.
class BuiltStatementsRun : public PickersFixture, public ::testing::WithParamInterface<Engine> {};

// On each engine, the keys-and-names statement for three seeded tables runs with " ORDER BY 1"
// appended. It must return rows, with SYSTEM_ID as column 1 and the table's key as column 2;
// columns are numbered from 1 here.
TEST_P(BuiltStatementsRun, KeysAndNamesListTheTablesRows) {
  StartLibraries(GetParam());
  struct Case {
    const char* Table;
    const char* Key;
  };
  for (const Case& c : {Case{"PEOPLE", "USER_ID"}, Case{"GROUPS", "GROUP_ID"}, Case{"FORMS", "FORM_NAME"}}) {
    const QString statement =
        BuildSQLStatement(state, QLatin1String(c.Table), QStringLiteral("SELALLKEYSANDNAMES"));
    ASSERT_FALSE(statement.isEmpty()) << c.Table;
    RunSQL(state, statement + QStringLiteral(" ORDER BY 1"));
    EXPECT_FALSE(SqlFailed(state)) << c.Table << ": " << state.Session.SQLObject->ErrorText().toStdString();
    EXPECT_GT(state.Session.SQLObject->RowCount(), 0) << c.Table;
    EXPECT_EQ(state.Session.SQLObject->ColumnName(1), QStringLiteral("SYSTEM_ID")) << c.Table;
    EXPECT_EQ(state.Session.SQLObject->ColumnName(2), QLatin1String(c.Key)) << c.Table;
    // Releases each result before the next case runs its statement.
    ReleaseSqlResults(state);
  }
}

// The SELECT kind for PEOPLE contains the engine's outer-join operator. The simulated engine
// refuses it with an error naming the operator, and the result holds no rows.
TEST_P(BuiltStatementsRun, OldOuterJoinsAreRefused) {
  StartLibraries(GetParam());
  const QString statement = BuildSQLStatement(state, QStringLiteral("PEOPLE"), QStringLiteral("SELECT"));
  const QString outerJoin = GetParam() == Engine::Oracle ? QStringLiteral(" (+) = ") : QStringLiteral(" =* ");
  ASSERT_TRUE(statement.contains(outerJoin)) << statement.toStdString();
  RunSQL(state, statement);
  EXPECT_TRUE(SqlFailed(state));
  EXPECT_TRUE(state.Session.SQLObject->ErrorText().contains(QLatin1String("outer join operator")))
      << state.Session.SQLObject->ErrorText().toStdString();
  EXPECT_EQ(state.Session.SQLObject->RowCount(), 0);
}

// Names the instances "SqlServer" and "Oracle", as in the lookup tests.
INSTANTIATE_TEST_SUITE_P(BothEngines, BuiltStatementsRun,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle), [](const auto& info) {
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

}  // namespace
