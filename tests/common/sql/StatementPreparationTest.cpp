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

}  // namespace
