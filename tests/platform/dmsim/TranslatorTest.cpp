// The dialect translation on its own: what SQLite is given for each form, and that nothing inside
// a string literal, a quoted name or a comment is touched.
#include <gtest/gtest.h>

#include "platform/dmsim/DialectTranslator.h"
#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SqlLexer.h"

namespace amb::dmsim::test {
namespace {

// One row of the table-driven test: the engine whose dialect Input is written in, the input text
// and either the expected SQLite text or the expected error number.
struct TranslationCase {
  const char* Name;
  Engine Db;
  const char* Input;
  const char* Expected;  // the SQLite text (statements joined by "; "), or nullptr when an error is expected
  // Error is compared only when Expected is nullptr, so rows that expect success leave it at 0 and
  // it is never read for them.
  int Error = 0;
};

// googletest finds this overload by argument-dependent lookup in the same namespace and uses it to
// print a failing parameter, so failure messages show the row's Name instead of a byte dump of the
// struct.
void PrintTo(const TranslationCase& c, std::ostream* os) {
  *os << c.Name;
}

// Builds the context every translation in this file runs under. Owner is what unqualified names
// receive, as in CreateTableUnqualified and DropTableUnqualified, and VersionText is what
// @@VERSION becomes in the Version row.
DialectContext Context(Engine engine, int vendor = 1) {
  DialectContext c;
  c.DbEngine = engine;
  // For Oracle the vendor argument is ignored and 2 is always used. Only SQL Server contexts take
  // the caller's value, which is 1 by default and 4 in the IF test below.
  c.VendorCode = engine == Engine::Oracle ? 2 : vendor;
  c.Owner = QStringLiteral("DOCSADM");
  c.VersionText = QStringLiteral("Microsoft SQL Server 2012 - 11.0.2100.60 (X64)");
  return c;
}

// The table is a function-local static, built once on first call, so the reference handed to
// ValuesIn stays valid for the whole run. Each Name becomes a test name and must be unique and
// made of letters, digits and underscores.
const std::vector<TranslationCase>& Cases() {
  const Engine SS = Engine::SqlServer;
  const Engine ORA = Engine::Oracle;
  // Expected texts are exact, including the blanks left where tokens were removed, as in 'X )' in
  // RownumOfOrderedQuery and '9223372036854775807 ,' in DecimalLiteralCastExactly. A change to the
  // translator's spacing therefore fails here, and "" in SetOption means the translation produced
  // no statements at all.
  static const std::vector<TranslationCase> cases = {
      {"HintDropped", SS, "SELECT A FROM T OPTION (MAXDOP 1)", "SELECT A FROM T"},
      {"LiteralsCompareLikeTheServer", SS, "SELECT A FROM T WHERE B = 'x' AND C LIKE N'y%'",
       "SELECT A FROM T WHERE B = 'x' COLLATE DMCI AND C LIKE 'y%' COLLATE DMCI"},
      {"LiteralAliasUntouched", SS, "SELECT COUNT(*) 'n', A AS 'MATTER' FROM T",
       "SELECT COUNT(*) 'n', A AS 'MATTER' FROM T"},
      {"NothingInsideLiterals", SS, "SELECT 'TOP 5 OPTION (MAXDOP 1) @@VERSION GETDATE()' FROM T",
       "SELECT 'TOP 5 OPTION (MAXDOP 1) @@VERSION GETDATE()' COLLATE DMCI FROM T"},
      {"NothingInsideComments", SS, "SELECT A /* TOP 5 */ FROM T -- SYSDATE",
       "SELECT A /* TOP 5 */ FROM T -- SYSDATE"},
      {"Top", SS, "SELECT TOP 10 SID FROM T WHERE A = 1 ORDER BY SID OPTION (MAXDOP 1)",
       "SELECT SID FROM T WHERE A = 1 ORDER BY SID LIMIT 10"},
      {"TopInSubquery", SS,
       "UPDATE T SET S = -1 FROM (SELECT TOP (3) SID FROM T ORDER BY SID) AS T1 WHERE T.SID = T1.SID",
       "UPDATE T SET S = -1 FROM (SELECT SID FROM T ORDER BY SID LIMIT 3) AS T1 WHERE T.SID = T1.SID"},
      {"TopPercent", SS, "SELECT TOP 10 PERCENT A FROM T", nullptr, kErrUnsupported},
      {"Version", SS, "SELECT @@VERSION",
       "SELECT 'Microsoft SQL Server 2012 - 11.0.2100.60 (X64)' COLLATE DMCI"},
      {"OtherVariable", SS, "SELECT @@ROWCOUNT", nullptr, kErrUnsupported},
      {"Catalogues", SS,
       "SELECT A FROM sysobjects, dbo.sysindexes, INFORMATION_SCHEMA.COLUMNS, sys.databases",
       "SELECT A FROM temp.dmsim_sysobjects, temp.dmsim_sysindexes, temp.dmsim_information_schema_columns, "
       "temp.dmsim_sys_databases"},
      {"CurrentTimestamp", ORA, "UPDATE T SET L = CURRENT_TIMESTAMP, M = SYSDATE",
       "UPDATE T SET L = dmsim_session_now(), M = dmsim_sysdate()"},
      {"OracleEmptyTextIsNull", ORA, "UPDATE T SET A = '' WHERE B = '' OR C = ' '",
       "UPDATE T SET A = NULL WHERE B = NULL OR C = ' '"},
      {"OracleCatalogues", ORA,
       "SELECT COUNT(*) FROM ALL_TABLES, SYS.ALL_TRIGGERS, DUAL, USER_INDEXES, USER_TAB_COLUMNS",
       "SELECT COUNT(*) FROM temp.dmsim_all_tables, temp.dmsim_all_triggers, temp.dmsim_dual, "
       "temp.dmsim_all_indexes, temp.dmsim_all_tab_columns"},
      {"Rownum", ORA, "UPDATE DOCSADM.Q SET S = -1 WHERE (S = 0) AND ROWNUM <= 10",
       "UPDATE DOCSADM.Q SET S = -1 WHERE rowid IN (SELECT rowid FROM DOCSADM.Q WHERE (S = 0) LIMIT 10)"},
      {"RownumFirst", ORA, "DELETE FROM Q X WHERE ROWNUM < 3 AND X.S = 0",
       "DELETE FROM Q X WHERE rowid IN (SELECT rowid FROM Q X WHERE X.S = 0 LIMIT 2)"},
      {"RownumAlone", ORA, "SELECT A FROM Q WHERE ROWNUM = 1 ORDER BY A",
       "SELECT A FROM Q WHERE rowid IN (SELECT rowid FROM Q LIMIT 1) ORDER BY A NULLS LAST"},
      {"RownumOfOrderedQuery", ORA,
       "SELECT N FROM (SELECT * FROM (SELECT A, N FROM Q WHERE B > 1 ORDER BY A) X WHERE ROWNUM <= 5) W",
       "SELECT N FROM (SELECT * FROM (SELECT A, N FROM Q WHERE B > 1 ORDER BY A NULLS LAST LIMIT 5) X ) W"},
      {"RownumWithOr", ORA, "SELECT A FROM Q WHERE A = 1 OR ROWNUM <= 2", nullptr, kErrUnsupported},
      {"RownumOnSqlServer", SS, "SELECT A FROM Q WHERE ROWNUM <= 2", nullptr, kErrForeignDialect},
      {"ScalarSubqueryGuarded", SS, "SELECT A FROM T WHERE B = (SELECT C FROM U WHERE D = 1)",
       "SELECT A FROM T WHERE B = (SELECT dmsim_single(C, COUNT(*) OVER ()) FROM U WHERE D = 1)"},
      {"ScalarDistinct", SS, "UPDATE T SET B = (SELECT DISTINCT C FROM U) WHERE B IN (SELECT C FROM U)",
       "UPDATE T SET B = (SELECT dmsim_single(dmsim_value, "
       "COUNT(*) OVER ()) FROM (SELECT DISTINCT C AS dmsim_value FROM U)) WHERE B IN (SELECT C FROM U)"},
      {"ScalarDistinctAliased", SS, "SELECT (SELECT DISTINCT C AS V FROM U ORDER BY V) FROM T",
       "SELECT (SELECT dmsim_single(V, COUNT(*) OVER ()) FROM (SELECT DISTINCT C AS V FROM U ORDER BY V)) "
       "FROM T"},
      {"NestedScalarSubqueries", SS,
       "SELECT A FROM T WHERE A = (SELECT A FROM T WHERE A = (SELECT 1 FROM U))",
       "SELECT A FROM T WHERE A = (SELECT dmsim_single(A, "
       "COUNT(*) OVER ()) FROM T WHERE A = (SELECT dmsim_single(1, COUNT(*) OVER ()) FROM U))"},
      {"RecursiveWithInDerivedTable", SS,
       "SELECT X FROM (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X+1 FROM C) SELECT X FROM C) Q",
       nullptr, kErrEngineBase + 1},
      {"RecursiveWithInDerivedTableOracle", ORA,
       "SELECT X FROM (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X+1 FROM C) SELECT X FROM C) Q",
       nullptr, kErrUnsupported},
      {"WithInScalarSubquery", SS, "SELECT (WITH C AS (SELECT 1 AS X) SELECT X FROM C) FROM T", nullptr,
       kErrEngineBase + 1},
      {"DecimalLiteralCastExactly", SS, "SELECT CAST(9223372036854775807. AS BIGINT), CAST(.5 AS INT)",
       "SELECT dmsim_cast_int(9223372036854775807 , 0, 'BIGINT'), dmsim_cast_int(0 , 0, 'INT')"},
      {"AggregateSubqueryLeft", SS, "SELECT A FROM T WHERE B > (SELECT COUNT(*) FROM U)",
       "SELECT A FROM T WHERE B > (SELECT COUNT(*) FROM U)"},
      {"FromSubqueryLeft", SS, "SELECT X.A FROM T, (SELECT A FROM U) X",
       "SELECT X.A FROM T, (SELECT A FROM U) X"},
      {"DistinctOrderSelected", SS,
       "SELECT DISTINCT NF.SID, TABLE_NAME FROM Q NF ORDER BY TABLE_NAME, SID DESC",
       "SELECT DISTINCT NF.SID, TABLE_NAME FROM Q NF ORDER BY TABLE_NAME, SID DESC"},
      {"DistinctOrderNotSelected", ORA, "SELECT DISTINCT SID FROM Q ORDER BY TABLE_NAME", nullptr,
       kErrEngineBase + 1},
      {"ConcatenationWithText", SS, "SELECT 'AMBRELLIS ' + UPPER(A) FROM T",
       "SELECT 'AMBRELLIS ' COLLATE DMCI || UPPER(A) COLLATE DMCI FROM T"},
      {"AdditionReadsDates", SS, "UPDATE T SET R = R + 1", "UPDATE T SET R = dmsim_add(R , 1)"},
      {"LeftRight", SS, "SELECT LEFT(A, 2), RIGHT(A, 3) FROM T LEFT JOIN U ON 1 = 1",
       "SELECT dmsim_left(A, 2) COLLATE DMCI, dmsim_right(A, 3) COLLATE DMCI FROM T LEFT JOIN U ON 1 = 1"},
      {"DateCast", SS,
       "UPDATE T SET D = TRY_CAST('2026-12-11 05:26:12 PM' AS DATETIME), E = CAST(NULL AS DATETIME)",
       "UPDATE T SET D = dmsim_datetime('2026-12-11 05:26:12 PM' COLLATE DMCI , 1, 0), "
       "E = dmsim_datetime(NULL , 0, 0)"},
      {"TryCastNumber", SS, "SELECT TRY_CAST(A AS INT), CAST(B AS bigint) FROM T",
       "SELECT dmsim_cast_int(A , 1, 'INT'), dmsim_cast_int(B , 0, 'BIGINT') FROM T"},
      {"TryCastText", SS, "SELECT TRY_CAST(A AS VARCHAR(10)) FROM T", nullptr, kErrUnsupported},
      {"SqliteOnlyFunction", SS, "SELECT ifnull(A, 1) FROM T", nullptr, kErrForeignDialect},
      {"OracleFunctionOnSqlServer", SS, "SELECT NVL(A, 1) FROM T", nullptr, kErrForeignDialect},
      {"SqlServerFunctionOnOracle", ORA, "SELECT GETDATE() FROM DUAL", nullptr, kErrForeignDialect},
      {"BracketsOnOracle", ORA, "SELECT R1.[NAME] FROM T R1", nullptr, kErrForeignDialect},
      {"OuterJoinOperator", SS, "SELECT A FROM T, U WHERE T.A =* U.A", nullptr, kErrUnsupported},
      {"OracleOuterJoin", ORA, "SELECT A FROM T, U WHERE T.A (+) = U.A", nullptr, kErrUnsupported},
      {"QualifiedSetColumn", SS,
       "UPDATE DOCSADM.PROFILE SET DOCSADM.PROFILE.DOCNAME = 'x' WHERE DOCNUMBER = 1",
       "UPDATE DOCSADM.PROFILE SET DOCNAME = 'x' COLLATE DMCI WHERE DOCNUMBER = 1"},
      {"UpdateFromRepeatedTarget", SS,
       "UPDATE RO SET RO.D = P.N FROM DOCSADM.RO_T RO JOIN DOCSADM.P P ON RO.K = P.K JOIN U ON U.K = P.K "
       "WHERE P.N > 1",
       "UPDATE DOCSADM.RO_T AS RO SET D = P.N FROM DOCSADM.P P JOIN U ON U.K = P.K "
       "WHERE (RO.K = P.K) AND (P.N > 1)"},
      {"InsertWithoutInto", SS, "INSERT DOCSADM.T (A) VALUES (1)", "INSERT INTO DOCSADM.T (A) VALUES (1)"},
      {"DeleteWithoutFrom", SS, "DELETE DOCSADM.T WHERE A = 1", "DELETE FROM DOCSADM.T WHERE A = 1"},
      {"SelectInto", SS, "SELECT A INTO X FROM T", nullptr, kErrUnsupported},
      {"CreateTable", SS, "CREATE TABLE DOCSADM.X (A VARCHAR(5) NULL, B INT NULL)",
       "CREATE TABLE DOCSADM.X (A VARCHAR(5) COLLATE DMCI CONSTRAINT dmsim_len_A CHECK (dmsim_units(A) <= 5) "
       "NULL, B INT NULL)"},
      {"CreateTableUnqualified", ORA, "CREATE TABLE X (A VARCHAR2(5) NULL)",
       "CREATE TABLE DOCSADM.X (A VARCHAR2(5) CONSTRAINT dmsim_len_A CHECK (length(A) <= 5) NULL)"},
      {"CreateTableOnFilegroup", SS, "CREATE TABLE DOCSADM.X (B INT NULL) ON [PRIMARY]",
       "CREATE TABLE DOCSADM.X (B INT NULL)"},
      {"Identity", SS, "CREATE TABLE DOCSADM.X (B INT IDENTITY(1,1))", nullptr, kErrUnsupported},
      {"CreateIndex", SS,
       "CREATE /* UNIQUE */ INDEX FOLDER_ITEM_TREL01 ON DOCSADM.FOLDER_ITEM  (DOCNUMBER, LIBRARY)",
       "CREATE /* UNIQUE */ INDEX DOCSADM.FOLDER_ITEM_TREL01 ON FOLDER_ITEM  (DOCNUMBER, LIBRARY)"},
      {"CreateIndexOracle", ORA,
       "CREATE INDEX ACTIVITYLOG_TREL01 ON DOCSADM.ACTIVITYLOG (DOCNUMBER, ACTIVITY_TYPE)",
       "CREATE INDEX DOCSADM.ACTIVITYLOG_TREL01 ON ACTIVITYLOG (DOCNUMBER, ACTIVITY_TYPE)"},
      {"CreateClusteredIndex", SS, "CREATE UNIQUE CLUSTERED INDEX I ON DOCSADM.T (A)",
       "CREATE UNIQUE INDEX DOCSADM.I ON T (A)"},
      {"AlterTableSeveral", SS,
       "ALTER TABLE DOCSADM.Q ADD TABLE_NAME VARCHAR(32) NULL, LOCK_TIME DATETIME NULL",
       "ALTER TABLE DOCSADM.Q ADD COLUMN TABLE_NAME VARCHAR(32) COLLATE DMCI CONSTRAINT dmsim_len_TABLE_NAME "
       "CHECK (dmsim_units(TABLE_NAME) <= 32) NULL; "
       "ALTER TABLE DOCSADM.Q ADD COLUMN LOCK_TIME DATETIME NULL"},
      {"AlterTableOracleList", ORA, "ALTER TABLE DOCSADM.Q ADD (LAST_UPDATE DATE NULL)",
       "ALTER TABLE DOCSADM.Q ADD COLUMN LAST_UPDATE DATE NULL"},
      {"DropIndexThreeParts", SS, "drop index DOCSADM.FOLDER_ITEM.FOLDER_ITEM_TREL01",
       "DROP INDEX DOCSADM.FOLDER_ITEM_TREL01"},
      {"DropIndexOracle", ORA, "DROP INDEX DOCSADM.FOLDER_ITEM_TREL01",
       "DROP INDEX DOCSADM.FOLDER_ITEM_TREL01"},
      {"DropTableUnqualified", ORA, "Drop Table TREL_PROXY", "Drop Table DOCSADM.TREL_PROXY"},
      {"Truncate", SS, "TRUNCATE TABLE DOCSADM.Q", "DELETE FROM DOCSADM.Q"},
      {"SetOption", SS, "SET NOCOUNT ON", ""},
      {"SetRowcount", SS, "SET ROWCOUNT 10", nullptr, kErrUnsupported},
      {"UnclosedLiteral", SS, "SELECT 'abc FROM T", nullptr, kErrEngineBase + 1},
      {"TrailingSemicolon", SS, "DELETE FROM T;", "DELETE FROM T"},
      {"TrailingSemicolonOracle", ORA, "DELETE FROM T;", nullptr, kErrEngineBase + 1},
  };
  return cases;
}

// The fixture adds nothing; it exists only so TEST_P can reach each row through GetParam.
class Translation : public ::testing::TestWithParam<TranslationCase> {};

// Joins the translated statements with "; ", the same separator the table uses for multi-statement
// results such as AlterTableSeveral. No statements give an empty string, which is how SetOption's
// "" is matched.
QString Joined(const TranslatedStatement& t) {
  QStringList parts;
  for (const auto& s : t.Statements) parts << s;
  return parts.join(QStringLiteral("; "));
}

// Each row is translated with a context for its own engine, so the same input can be expected to
// succeed on one dialect and fail on the other, as TrailingSemicolon and TrailingSemicolonOracle
// show.
TEST_P(Translation, GivesTheSqliteText) {
  const TranslationCase& c = GetParam();
  const TranslatedStatement t = TranslateStatement(QString::fromUtf8(c.Input), Context(c.Db));
  // For an expected error, the text of any statements that were produced and the translator's
  // error message are streamed with the checks. A wrong kind or number then shows what came out
  // instead.
  if (!c.Expected) {
    EXPECT_EQ(t.What, TranslatedStatement::Kind::Error) << Joined(t).toStdString();
    EXPECT_EQ(t.ErrorNumber, c.Error) << t.ErrorText.toStdString();
    return;
  }
  // ASSERT rather than EXPECT stops the test on an unexpected error, so the text comparison below
  // is never made against an error result.
  ASSERT_NE(t.What, TranslatedStatement::Kind::Error) << t.ErrorText.toStdString();
  EXPECT_EQ(Joined(t).toStdString(), std::string(c.Expected));
}

// The generator turns each row's Name into the test's suffix, for example Forms/Translation.Top,
// instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Forms, Translation, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TranslationCase>& info) {
                           return std::string(info.param.Name);
                         });

// An IF batch is not flattened into one statement. It comes back as a Conditional result holding
// the translated condition and a separate translated body to run only when the condition holds.
TEST(TranslationDetails, IfBatchesRunTheirStatementOnlyUnderTheCondition) {
  // The \r\n line breaks are part of the input on purpose: the expected condition keeps them
  // unchanged, showing that blanks pass through while systable and the literal are rewritten
  // around them.
  const TranslatedStatement t = TranslateStatement(
      QStringLiteral("if "
                     "(select count(*) from systable \r\nwhere Table_Name = 'TREL_SETTINGS') > 0 "
                     "\r\ndrop table DOCSADM.TREL_SETTINGS"),
      Context(Engine::SqlServer, 4));
  // Condition and Body are only meaningful on a Conditional result, so the test stops here if the
  // kind is anything else.
  ASSERT_EQ(t.What, TranslatedStatement::Kind::Conditional) << t.ErrorText.toStdString();
  EXPECT_EQ(
      t.Condition,
      QStringLiteral(
          "(select count(*) from temp.dmsim_systable \r\nwhere Table_Name = 'TREL_SETTINGS' COLLATE DMCI) > 0"));
  // Body is dereferenced next, so it must be present; ASSERT_TRUE ends the test before a null
  // dereference.
  ASSERT_TRUE(t.Body);
  EXPECT_EQ(Joined(*t.Body), QStringLiteral("drop table DOCSADM.TREL_SETTINGS"));
  // The IF EXISTS ... BEGIN ... END form is rejected with kErrUnsupported rather than split into a
  // condition and a body.
  EXPECT_EQ(TranslateStatement(QStringLiteral("IF EXISTS (SELECT 1 FROM T) BEGIN DELETE FROM T END"),
                               Context(Engine::SqlServer))
                .ErrorNumber,
            kErrUnsupported);
}

// Each level of nesting adds a fixed text: the translation never repeats what it already translated.
TEST(TranslationDetails, NestedScalarSubqueriesTranslateInTheirLength) {
  // The same nested statement is checked under both engines, since each engine's context drives a
  // different translation path.
  for (const Engine engine : {Engine::SqlServer, Engine::Oracle}) {
    QString statement = QStringLiteral("1");
    // Each pass wraps the previous text, so after 40 passes the innermost 1 sits under 40 scalar
    // subqueries, each of which the translator guards with dmsim_single.
    for (int level = 0; level < 40; ++level)
      statement = QStringLiteral("(SELECT A FROM T WHERE A = %1)").arg(statement);
    statement = QStringLiteral("SELECT A FROM T WHERE A = ") + statement;
    const TranslatedStatement t = TranslateStatement(statement, Context(engine));
    ASSERT_EQ(t.What, TranslatedStatement::Kind::Run) << t.ErrorText.toStdString();
    // Following NestedScalarSubqueries, each level's 28 input characters, "(SELECT A FROM T WHERE
    // A = " plus ")", become 60 once "dmsim_single(" and ", COUNT(*) OVER ())" are added, a ratio
    // of about 2.1. Output that re-emitted inner text at every level would grow far faster than
    // this linear bound of three times the input.
    EXPECT_LT(Joined(t).size(), 3 * statement.size());
  }
}

// The lexer's cuts where a character's class decides them: operators of two characters, word
// characters ($ and # inside a word, letters and digits beyond ASCII), every kind of blank, and
// numbers, ASCII or not.
TEST(TranslationDetails, TokensAreCutByTheClassOfEachCharacter) {
  // Renders each token as its numeric kind, a colon and its text, joined by single spaces. One
  // string comparison therefore checks both where the cuts fall and the class each piece received.
  const auto cuts = [](const QString& text) {
    QStringList tokens;
    for (const Token& t : Lex(text).Tokens) tokens << QString::number(int(t.Kind)) + u':' + t.Text;
    return tokens.join(u' ');
  };
  // Builds one expected token in the same kind:text form that cuts produces, so expected and
  // actual strings line up exactly.
  const auto k = [](TokenKind kind, const char16_t* text) {
    return QString::number(int(kind)) + u':' + QString::fromUtf16(text);
  };
  const QString op = QString::number(int(TokenKind::Operator));
  // Each two-character operator placed between two words, for example a<>b, must come out as one
  // Operator token. The word on either side must not absorb any of its characters.
  for (const char* pair : {"<>", "!=", "<=", ">=", "||", "=*", "*=", "!<", "!>"}) {
    const QString two = QString::fromLatin1(pair);
    EXPECT_EQ(cuts(u'a' + two + u'b'),
              k(TokenKind::Word, u"a") + u' ' + op + u':' + two + u' ' + k(TokenKind::Word, u"b"))
        << pair;
  }
  // Each row pairs an input with its full expected token list and checks a character class. In
  // c=-1, = and - stay separate operators and the minus is not part of the number. A leading $ is
  // Other while a leading # starts a Word. Tab, CR, LF, VT, FF and U+00A0 merge into one Space
  // token. Non-ASCII letters and digits form words, and a lone non-ASCII digit is a Number. 1.5e+3
  // keeps its exponent sign, and @@ROWCOUNT is a single Variable.
  const struct {
    const char16_t* Text;
    QStringList Tokens;
  } cases[] = {
      {u"c=-1",
       {k(TokenKind::Word, u"c"), k(TokenKind::Operator, u"="), k(TokenKind::Operator, u"-"),
        k(TokenKind::Number, u"1")}},
      {u"A$1#_z #t", {k(TokenKind::Word, u"A$1#_z"), k(TokenKind::Space, u" "), k(TokenKind::Word, u"#t")}},
      {u"$x", {k(TokenKind::Other, u"$"), k(TokenKind::Word, u"x")}},
      {u"x\t\r\n\v\f\u00a0y",
       {k(TokenKind::Word, u"x"), k(TokenKind::Space, u"\t\r\n\v\f\u00a0"), k(TokenKind::Word, u"y")}},
      {u"\u00e91\u00fc \u0663",
       {k(TokenKind::Word, u"\u00e91\u00fc"), k(TokenKind::Space, u" "), k(TokenKind::Number, u"\u0663")}},
      {u"1.5e+3 @@ROWCOUNT",
       {k(TokenKind::Number, u"1.5e+3"), k(TokenKind::Space, u" "), k(TokenKind::Variable, u"@@ROWCOUNT")}},
  };
  // The input text is streamed with each comparison, so a failure names the row that produced it.
  for (const auto& c : cases)
    EXPECT_EQ(cuts(QString::fromUtf16(c.Text)), c.Tokens.join(u' '))
        << QString::fromUtf16(c.Text).toStdString();
}

// ColumnNames follows the select list item by item. A qualified name keeps only its last part, and
// a quoted alias is taken without its quotes even when it contains a dot. An unaliased expression
// such as COUNT(*) gives an empty QString, and a bare alias, as in C D, gives D.
TEST(TranslationDetails, ReportedColumnNamesFollowTheSelectList) {
  const TranslatedStatement t =
      TranslateStatement(QStringLiteral("SELECT NF.SID, DOCSADM.PEOPLE.USER_ID, A.X AS \"PROFILE.MATTER\", "
                                        "COUNT(*), UPPER(B) \"CODE\", C D FROM T"),
                         Context(Engine::SqlServer));
  // The expected list has exactly one entry per select item, six in all, with the empty QString
  // holding COUNT(*)'s place so the later names stay aligned.
  EXPECT_EQ(t.ColumnNames,
            (QStringList{QStringLiteral("SID"), QStringLiteral("USER_ID"), QStringLiteral("PROFILE.MATTER"),
                         QString(), QStringLiteral("CODE"), QStringLiteral("D")}));
  // When the list contains a star, the number of columns cannot be known from the text, so no
  // names are reported at all, not even the name for A.
  EXPECT_TRUE(TranslateStatement(QStringLiteral("SELECT P.*, A FROM P"), Context(Engine::SqlServer))
                  .ColumnNames.empty());
}

}  // namespace
}  // namespace amb::dmsim::test
