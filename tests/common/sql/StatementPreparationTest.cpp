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
  };
  const StatementTarget targets[] = {
      {10, QStringLiteral("13.0"), QStringLiteral("130"), QStringLiteral("DOCSADM")},
      {10, QStringLiteral("10.5"), QStringLiteral("100"), QStringLiteral("DOCSADM")},
      {0, QString(), QString(), QStringLiteral("OWNER_1")},
      {10, QStringLiteral("13.0"), QStringLiteral("130"), QStringLiteral("odd owner")},
      {2, QString(), QString(), QStringLiteral("DOCSADM")},
  };
  for (const auto& target : targets) {
    for (const char* text : texts) {
      const QString written = QString::fromUtf8(text);
      QString stepped = RepairClosingQuote(written);
      stepped = RewriteForEngine(stepped, target.Engine, target.DatabaseVersion, target.CompatibilityLevel);
      stepped = FillOwnerPlaceholders(stepped, target.Owner);
      stepped = AddParallelismHint(stepped, target.Engine);
      EXPECT_EQ(PrepareStatement(written, target).toStdString(), stepped.toStdString())
          << text << " on engine " << target.Engine << " version " << target.DatabaseVersion.toStdString();
    }
  }
}

}  // namespace
