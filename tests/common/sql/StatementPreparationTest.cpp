// What the SQL runner hands to the library for the statements the system sends: the corpus holds
// the texts as written and as each engine receives them.
#include <gtest/gtest.h>

#include "StatementCorpus.h"
#include "common/sql/SqlRewrites.h"

namespace {

using namespace amb;

TEST(StatementPreparation, CorpusIsSentAsEachEngineExpectsIt) {
  const StatementTarget sqlServer{10, QStringLiteral("13.0.5026.0"), QStringLiteral("130"),
                                  QStringLiteral("DOCSADM")};
  const StatementTarget oracle{2, QString(), QString(), QStringLiteral("DOCSADM")};
  for (const auto& statement : test::kStatementCorpus) {
    const QString written = QString::fromUtf8(statement.written);
    EXPECT_EQ(PrepareStatement(written, sqlServer).toStdString(), statement.sqlServer);
    EXPECT_EQ(PrepareStatement(written, oracle).toStdString(), statement.oracle);
  }
}

// The text as the four steps that the preparation's header names give it, one after another.
QString Stepped(const QString& written, const StatementTarget& target) {
  QString stepped = RepairClosingQuote(written);
  stepped = RewriteForEngine(stepped, target.Engine, target.DatabaseVersion, target.CompatibilityLevel);
  stepped = FillOwnerPlaceholders(stepped, target.Owner);
  return AddParallelismHint(stepped, target.Engine);
}

// SQL Server with and without TRY_CAST, an unknown engine, both Oracle codes, an owner that is no
// plain name, and owners that could finish the hint's words with the text beside their placeholder.
const StatementTarget kTargets[] = {
    {10, QStringLiteral("13.0"), QStringLiteral("130"), QStringLiteral("DOCSADM")},
    {10, QStringLiteral("10.5"), QStringLiteral("100"), QStringLiteral("DOCSADM")},
    {0, QString(), QString(), QStringLiteral("OWNER_1")},
    {10, QStringLiteral("13.0"), QStringLiteral("130"), QStringLiteral("odd owner")},
    {2, QString(), QString(), QStringLiteral("DOCSADM")},
    {5, QString(), QString(), QStringLiteral("docsadm")},
    {10, QStringLiteral("13.0"), QStringLiteral("130"), QStringLiteral("MaxDop")},
    {10, QStringLiteral("13.0"), QStringLiteral("130"), QStringLiteral("TION")},
};

// The preparation is the four steps its header names, one after another, whatever the text holds
// where their changes meet: literals, comments, a text left open, the placeholders in any case.
TEST(StatementPreparation, IsTheFourStepsInTurn) {
  const char* texts[] = {
      "SELECT A FROM [OWNER].PROFILE WHERE B = 'x [OWNER] SYSDATE' AND C > SYSDATE - 1",
      "SELECT TRY_CAST('' AS INT), CAST('' AS VARCHAR(3)) FROM [owner].WG_DOCS, {Owner}.X",
      "SELECT CAST('' AS OPTION (MAXDOP 1)",
      "select a from [OWNER].T option (maxdop 1) -- [OWNER]",
      "SELECT A FROM T -- line's end",
      "SELECT A FROM T /* open [OWNER]",
      "SELECT A FROM T WHERE B = '",
      "SELECT A FROM T WHERE B = 'it''s' AND \"[OWNER]\" = 1 /* SYSDATE */ AND D < SYSDATE",
      "SELECT INTO [OWNER].T VALUES (TRY_CAST('1' AS INT))",
      "UPDATE [OWNER].PROFILE SET X = SYSDATE WHERE Y <> '' -- {OWNER}\nAND Z = 1",
      "SELECT - 1 FROM T WHERE A = 1 -",
      "",
      "SELECT A FROM T WHERE A <> <> '' != '' <> B AND C <>'' AND D <> ''",
      "SELECT TO_DATE('', 'YYYY'), GETUTCDATE(), 'GETUTCDATE()' FROM T WHERE A <> 'x <> ''' -- <> ''",
      "SELECT A FROM T OPTION ([OWNER] 1)",
      "SELECT A FROM T OP[OWNER] (MAXDOP 1)",
      "SELECT SYSSYSDATE, TRY_TRY_CAST(A AS INT), XSYSDATEX FROM T",
  };
  for (const auto& target : kTargets) {
    for (const char* text : texts) {
      const QString written = QString::fromUtf8(text);
      EXPECT_EQ(PrepareStatement(written, target).toStdString(), Stepped(written, target).toStdString())
          << text << " on engine " << target.Engine << " owner " << target.Owner.toStdString();
    }
  }
}

// Every text made of three of the pieces where the changes begin, end or meet, in every order.
TEST(StatementPreparation, IsTheFourStepsInTurnWherePiecesMeet) {
  const char* pieces[] = {"SELECT ",
                          " <> ",
                          " != ",
                          "''",
                          "'",
                          " ",
                          "\"",
                          "--",
                          "\n",
                          "/*",
                          "*/",
                          "SYSDATE",
                          "GETUTCDATE()",
                          "TRY_",
                          "CAST(",
                          "'' AS ",
                          "TO_DATE(",
                          "'',",
                          "[OWNER]",
                          "{owner}",
                          ".WG_",
                          " OPTION (MAXDOP 1)",
                          "X",
                          "= '"};
  for (const auto& target : kTargets) {
    for (const char* a : pieces) {
      for (const char* b : pieces) {
        for (const char* c : pieces) {
          const QString written = QString::fromUtf8(a) + QString::fromUtf8(b) + QString::fromUtf8(c);
          ASSERT_EQ(PrepareStatement(written, target).toStdString(), Stepped(written, target).toStdString())
              << written.toStdString() << " on engine " << target.Engine << " owner "
              << target.Owner.toStdString();
        }
      }
    }
  }
}

}  // namespace
