// The log writer's cost per call while "&Verbose Logging" is off, as in an unattended run: the
// run loop reports every row, and none of those lines is written. Two texts alternate so that
// the repeat check does not drop them; a warning line, which is written, is the comparison.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "../tests/support/FakeUi.h"
#include "common/Log.h"
#include "common/SharedState.h"

namespace {

using namespace amb;

struct Writer {
  Writer() {
    state.Ui = &ui;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    ui.checks[QStringLiteral("CheckLogMethod")] = 0;
  }
  QTemporaryDir dir;
  test::FakeUi ui;
  SharedState state;
};

void WriteAlternating(benchmark::State& bench, const QString& first, const QString& second) {
  Writer writer;
  bool odd = false;
  for (auto _ : bench) {
    WriteLog(writer.state, odd ? first : second);
    odd = !odd;
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_WriteLogWhileOff(benchmark::State& bench) {
  WriteAlternating(bench, QStringLiteral("Processing document 1234"), QStringLiteral("Document filed"));
}
BENCHMARK(BM_WriteLogWhileOff);

void BM_WriteLogWarningLine(benchmark::State& bench) {
  WriteAlternating(bench, QStringLiteral("Warning: first"), QStringLiteral("Warning: second"));
}
BENCHMARK(BM_WriteLogWarningLine);

}  // namespace
