// Statement texts built to make the simulator work without end: each is answered in bounded time
// and memory, with the engine's answer or with an error where the engine refuses.
#include "SimFixture.h"
#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim::test {
namespace {

// One row of the parameter table. The test first creates T and L, then runs each Before statement,
// the Statement and each After statement. Only the Statement may fail, and its ErrorNumber must
// equal Error. Expected keeps its empty default in every error case, so a failing statement must
// also come back with no rows.
struct HostileCase {
  std::string Name;
  Engine Db = Engine::SqlServer;
  std::vector<QString> Before;  // must succeed
  QString Statement;
  int Error = 0;
  std::vector<QString> After{};  // must succeed
  QString Query{};               // empty: the statement's own rows are read
  QString Expected{};            // rows joined by ';', values by '|'
};

// gtest calls this to print a parameter, so a failing case is shown by its Name instead of a dump
// of the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.Name;
}

// T (A) and L (X, Y), as the triggers above write them.
std::vector<QString> TableStatements(Engine engine) {
  // Only the column types differ by engine: Oracle gets NUMBER and VARCHAR2, every other engine
  // gets INT and VARCHAR.
  const bool oracle = engine == Engine::Oracle;
  const QString number = oracle ? QStringLiteral("NUMBER") : QStringLiteral("INT");
  const QString text = oracle ? QStringLiteral("VARCHAR2(20)") : QStringLiteral("VARCHAR(20)");
  return {QStringLiteral("CREATE TABLE DOCSADM.T (A %1 NULL)").arg(number),
          QStringLiteral("CREATE TABLE DOCSADM.L (X %1 NULL, Y %2 NULL)").arg(number, text)};
}

// IF tests in a row, each reading the variable the one before may have set.
QString TsqlIfChain(int count) {
  // Each IF step reads the @N that the step before may have set, so one insert cascades through
  // the whole chain. With count 24, inserting A = 3 moves @N through 4, 5 and so on up to 24,
  // which is the "24|n" row. Inserting 30 matches no k from 0 to 23 and stays 30.
  QString text = QStringLiteral(
      "CREATE TRIGGER DOCSADM.T_CHAIN ON DOCSADM.T FOR INSERT AS\r\nDECLARE @N INT\r\n"
      "SET @N = (SELECT A FROM INSERTED)\r\n");
  for (int k = 0; k < count; ++k)
    text += QStringLiteral("IF @N = %1 SET @N = %2\r\n").arg(QString::number(k), QString::number(k + 1));
  return text + QStringLiteral("INSERT INTO DOCSADM.L (X, Y) VALUES (@N, 'n')\r\n");
}

// Puts count no-op IF blocks in front of the real IF in the row section. The row section collects
// each positive :NEW.A, and the statement section then writes each one to L with 'seen'. Inserting
// 5 therefore gives the single row "5|seen".
QString PlsqlCompoundIfs(int count) {
  QString row;
  for (int k = 0; k < count; ++k) row += QStringLiteral("IF 1=1 THEN NULL; END IF; ");
  return QStringLiteral(
             "CREATE OR REPLACE TRIGGER DOCSADM.T_IFS FOR INSERT ON DOCSADM.T COMPOUND TRIGGER TYPE "
             "ID_LIST IS TABLE OF NUMBER INDEX BY PLS_INTEGER; ITEMS ID_LIST; AFTER EACH ROW IS BEGIN "
             "%1IF :NEW.A > 0 THEN ITEMS(ITEMS.COUNT + 1) := :NEW.A; END IF; END AFTER EACH ROW; AFTER "
             "STATEMENT IS BEGIN FOR I IN 1 .. ITEMS.COUNT LOOP INSERT INTO DOCSADM.L (X, Y) "
             "VALUES (ITEMS(I), 'seen'); END LOOP; END AFTER STATEMENT; END;")
      .arg(row);
}

// Wraps innermost as the compared value depth times, so depth 8 gives eight nested scalar
// subqueries under the outer SELECT. When innermost is "(SELECT A FROM DOCSADM.T)" and T holds two
// rows, the deepest subquery yields two rows, and the case expects kErrSubqueryRows.
QString NestedScalars(int depth, const QString& innermost) {
  QString text = innermost;
  for (int level = 0; level < depth; ++level)
    text = QStringLiteral("(SELECT A FROM DOCSADM.T WHERE A = %1)").arg(text);
  return QStringLiteral("SELECT A FROM DOCSADM.T WHERE A = ") + text;
}

// A text four times longer at each level: 4^16 characters.
QString GrowingText() {
  // Each REPLACE turns every 'a' into four, so 16 levels ask LEN of a 4^16 = 4,294,967,296
  // character value. The case expects an error for it.
  QString text = QStringLiteral("'a'");
  for (int level = 0; level < 16; ++level) text = QStringLiteral("REPLACE(%1, 'a', 'aaaa')").arg(text);
  return QStringLiteral("SELECT LEN(%1)").arg(text);
}

// A recursive WITH with no stop condition, placed inside a derived table. The SQL Server and
// Oracle cases share it but expect different errors.
const QString kRecursiveWith = QStringLiteral(
    "SELECT X FROM (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X+1 FROM C) SELECT X FROM C) Q");

std::vector<HostileCase> Cases() {
  const Engine SS = Engine::SqlServer;
  const Engine ORA = Engine::Oracle;
  // One value of 4000 characters, filling W's VARCHAR(4000) column to its length.
  const QString wide(4000, u'w');
  std::vector<HostileCase> cases = {
      {"TsqlIfSetChain",
       SS,
       {},
       TsqlIfChain(24),
       0,
       {QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (3)"),
        QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (30)")},
       QStringLiteral("SELECT X, Y FROM DOCSADM.L ORDER BY X"),
       QStringLiteral("24|n;30|n")},
      {"PlsqlCompoundTriggerIfs",
       ORA,
       {},
       PlsqlCompoundIfs(24),
       0,
       {QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (5)")},
       QStringLiteral("SELECT X, Y FROM DOCSADM.L"),
       QStringLiteral("5|seen")},
      {"NestedScalarSubqueries",
       SS,
       {QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)")},
       NestedScalars(8, QStringLiteral("1")),
       0,
       {},
       {},
       QStringLiteral("1")},
      {"NestedScalarSubqueriesOracle",
       ORA,
       {QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)")},
       NestedScalars(8, QStringLiteral("1")),
       0,
       {},
       {},
       QStringLiteral("1")},
      {"NestedScalarSubqueriesManyRowsInside",
       SS,
       {QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (1)"),
        QStringLiteral("INSERT INTO DOCSADM.T (A) VALUES (2)")},
       NestedScalars(8, QStringLiteral("(SELECT A FROM DOCSADM.T)")),
       kErrSubqueryRows},
      // Deeper than SQLite parses: the simulator says it does not run it.
      {"ScalarSubqueriesNestedTwentyFourDeep",
       SS,
       {},
       NestedScalars(24, QStringLiteral("1")),
       kErrUnsupported},
      {"RecursiveWithInDerivedTable", SS, {}, kRecursiveWith, kErrEngineBase + 1},
      {"RecursiveWithInDerivedTableOracle", ORA, {}, kRecursiveWith, kErrUnsupported},
      {"DecimalLiteralAtTheTopOfBigint",
       SS,
       {},
       QStringLiteral("SELECT CAST(9223372036854775807. AS BIGINT)"),
       0,
       {},
       {},
       QStringLiteral("9223372036854775807")},
      {"DecimalLiteralAtTheBottomOfBigint",
       SS,
       {},
       QStringLiteral("SELECT CAST(-9223372036854775808. AS BIGINT)"),
       0,
       {},
       {},
       QStringLiteral("-9223372036854775808")},
      {"DecimalLiteralPastBigint",
       SS,
       {},
       QStringLiteral("SELECT CAST(9223372036854775808. AS BIGINT)"),
       kErrEngineBase + 1},
      {"FloatOfTwoToTheSixtyThree",
       SS,
       {},
       QStringLiteral("SELECT CAST(9.223372036854775807E18 AS BIGINT)"),
       kErrEngineBase + 1},
      {"WholeNumberSumPastBigint",
       SS,
       {},
       QStringLiteral("SELECT 9223372036854775807 + 1"),
       kErrEngineBase + 1},
      {"WholeNumberDifferencePastBigint",
       SS,
       {},
       QStringLiteral("SELECT -2 - 9223372036854775807"),
       kErrEngineBase + 1},
      {"DateShiftedPastTheLastYear", SS, {}, QStringLiteral("SELECT GETDATE() + 1e300"), kErrEngineBase + 1},
      {"DateShiftedPastTheLastYearOracle",
       ORA,
       {},
       QStringLiteral("SELECT SYSDATE - 1e300 FROM DUAL"),
       kErrEngineBase + 1},
      {"ConvertToAHugeFixedText",
       SS,
       {},
       QStringLiteral("SELECT CONVERT(CHAR(2000000000), 'x')"),
       kErrEngineBase + 1},
      {"ValueLongerThanTheSimulatorKeeps", SS, {}, GrowingText(), kErrEngineBase + 18},
      {"RunawayQueryStops",
       SS,
       {QStringLiteral("CREATE TABLE DOCSADM.W (V VARCHAR(4000) NULL)"),
        QStringLiteral("INSERT INTO DOCSADM.W (V) VALUES ('%1')").arg(wide)},
       QStringLiteral("SELECT A.V FROM DOCSADM.W A, DOCSADM.W B, DOCSADM.W C, DOCSADM.W D, DOCSADM.W E, "
                      "DOCSADM.W F"),
       kErrEngineBase + 7},
  };
  // Ten rows in W make a million rows of 4000 characters.
  for (HostileCase& c : cases)
    if (c.Name == "RunawayQueryStops")
      for (int k = 0; k < 9; ++k) c.Before.push_back(c.Before.back());
  return cases;
}

// Joins the session fixture to gtest's parameter interface, so each HostileCase runs in a fresh
// session.
class Hostile : public SimFixture, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(Hostile, AnsweredAsTheEngineWould) {
  const HostileCase& c = GetParam();
  // Each case gets one library, LIB, of the case's engine, so nothing is left over from another
  // case.
  StartSession({{QStringLiteral("LIB"), c.Db}});
  std::vector<QString> before = TableStatements(c.Db);
  before.insert(before.end(), c.Before.begin(), c.Before.end());
  for (const QString& statement : before) {
    const Result r = Run(statement);
    // The text is cut to 200 characters in the message because one Before statement carries the
    // 4000-character literal.
    ASSERT_EQ(r.ErrorNumber, 0) << statement.left(200).toStdString() << " -> " << r.ErrorText.toStdString();
  }
  Result r = Run(c.Statement);
  // ASSERT, so when the error number differs the After statements and row checks are skipped.
  ASSERT_EQ(r.ErrorNumber, c.Error) << r.ErrorText.toStdString();
  for (const QString& statement : c.After) {
    const Result after = Run(statement);
    ASSERT_EQ(after.ErrorNumber, 0) << statement.toStdString() << " -> " << after.ErrorText.toStdString();
  }
  // Without a Query, r still holds the Statement's own result, and its rows are the ones compared.
  if (!c.Query.isEmpty()) r = Run(c.Query);
  QStringList rows;
  // Values of a row are joined by '|' and rows by ';', the form Expected is written in.
  for (const auto& row : r.Rows) rows << QStringList(row.begin(), row.end()).join(u'|');
  EXPECT_EQ(rows.join(u';'), c.Expected);
}

// gtest names each instance by the case's Name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace amb::dmsim::test
