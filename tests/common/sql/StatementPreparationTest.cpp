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

// The pieces where the changes begin, end or meet, and letters beyond ASCII beside them.
const char* const kPieces[] = {"SELECT ",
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
                               "= '",
                               "\u00e9\u0100"};

// Every text made of three of the pieces where the changes begin, end or meet, in every order.
TEST(StatementPreparation, IsTheFourStepsInTurnWherePiecesMeet) {
  for (const auto& target : kTargets) {
    for (const char* a : kPieces) {
      for (const char* b : kPieces) {
        for (const char* c : kPieces) {
          const QString written = QString::fromUtf8(a) + QString::fromUtf8(b) + QString::fromUtf8(c);
          ASSERT_EQ(PrepareStatement(written, target).toStdString(), Stepped(written, target).toStdString())
              << written.toStdString() << " on engine " << target.Engine << " owner "
              << target.Owner.toStdString();
        }
      }
    }
  }
}

// Two pieces at every place of a longer statement, whose names hold the characters the pass stops
// at: the pass looks at many characters at once, and a change may begin in one run of them and end
// in the next.
TEST(StatementPreparation, IsTheFourStepsInTurnAtEveryPlace) {
  const QString filler = QStringLiteral("SELECT A_B, C-D, [E], {F}, XY, SY_C, S/T, 'x' FROM T WHERE Z = 1");
  for (const auto& target : kTargets) {
    for (qsizetype at = 0; at <= filler.size(); ++at) {
      for (const char* a : kPieces) {
        for (const char* b : kPieces) {
          const QString written =
              filler.left(at) + QString::fromUtf8(a) + QString::fromUtf8(b) + filler.mid(at);
          ASSERT_EQ(PrepareStatement(written, target).toStdString(), Stepped(written, target).toStdString())
              << written.toStdString() << " on engine " << target.Engine << " owner "
              << target.Owner.toStdString();
        }
      }
    }
  }
}

// A buffer kept from one statement to the next is written over, and a buffer another text shares is
// left as it was.
TEST(StatementPreparation, WritesOverAKeptBufferOnly) {
  const StatementTarget target{10, QStringLiteral("13.0"), QStringLiteral("130"), QStringLiteral("DOCSADM")};
  QString buffer;
  const QString first = QStringLiteral("SELECT A FROM [OWNER].PROFILE WHERE B = 1");
  const QString second = QStringLiteral("UPDATE [OWNER].T SET A = 1");
  const QString firstPrepared = PrepareStatement(first, target, buffer);
  EXPECT_EQ(firstPrepared, QStringLiteral("SELECT A FROM DOCSADM.PROFILE WHERE B = 1 OPTION (MAXDOP 1)"));
  EXPECT_EQ(PrepareStatement(second, target, buffer), QStringLiteral("UPDATE DOCSADM.T SET A = 1"));
  EXPECT_EQ(firstPrepared, QStringLiteral("SELECT A FROM DOCSADM.PROFILE WHERE B = 1 OPTION (MAXDOP 1)"));
  const QString unchanged = QStringLiteral("UPDATE T SET A = 1");
  EXPECT_EQ(&PrepareStatement(unchanged, target, buffer), &unchanged);
  const QString open = QStringLiteral("UPDATE T SET A = '");
  EXPECT_EQ(PrepareStatement(open, target, buffer), QStringLiteral("UPDATE T SET A = ''"));
}

}  // namespace
