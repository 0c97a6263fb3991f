// The SQL runner's text preparation per statement (closing quote, dialect, owner, hint) over the
// statements of the runner's test corpus, on SQL Server and on Oracle, as the four steps one after
// another and as the runner prepares a statement: time per statement = 1 / items_per_second.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "../tests/common/sql/StatementCorpus.h"
#include "common/sql/SqlRewrites.h"

namespace {

using namespace amb;

void Prepare(benchmark::State& bench, int engine) {
  std::vector<QString> statements;
  for (const auto& statement : test::kStatementCorpus)
    statements.push_back(QString::fromUtf8(statement.written));
  const QString version = QStringLiteral("13.0.5026.0");
  const QString level = QStringLiteral("130");
  const QString owner = QStringLiteral("DOCSADM");
  for (auto _ : bench) {
    for (const QString& statement : statements) {
      QString text = RepairClosingQuote(statement);
      text = RewriteForEngine(text, engine, version, level);
      text = FillOwnerPlaceholders(text, owner);
      benchmark::DoNotOptimize(AddParallelismHint(text, engine));
    }
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(statements.size()));
}

void PrepareInOnePass(benchmark::State& bench, int engine) {
  std::vector<QString> statements;
  for (const auto& statement : test::kStatementCorpus)
    statements.push_back(QString::fromUtf8(statement.written));
  const StatementTarget target{engine, QStringLiteral("13.0.5026.0"), QStringLiteral("130"),
                               QStringLiteral("DOCSADM")};
  for (auto _ : bench) {
    for (const QString& statement : statements) benchmark::DoNotOptimize(PrepareStatement(statement, target));
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(statements.size()));
}

void BM_PrepareStatementSqlServer(benchmark::State& bench) {
  PrepareInOnePass(bench, 10);
}
BENCHMARK(BM_PrepareStatementSqlServer);

void BM_PrepareStatementOracle(benchmark::State& bench) {
  PrepareInOnePass(bench, 2);
}
BENCHMARK(BM_PrepareStatementOracle);

void BM_PrepareSqlServer(benchmark::State& bench) {
  Prepare(bench, 10);
}
BENCHMARK(BM_PrepareSqlServer);

void BM_PrepareOracle(benchmark::State& bench) {
  Prepare(bench, 2);
}
BENCHMARK(BM_PrepareOracle);

}  // namespace
