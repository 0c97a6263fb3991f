// The log writer's cost per line written, at the program's defaults: "&Verbose Logging" ticked, as
// an unattended run starts, so that every line the run reports reaches the day's file. Two texts
// alternate so that the repeat check does not drop them. Beside it: a warning line (stamped), a
// line with "Timestamp LogFile" ticked, and a line while logging is off (/NV), which is not written.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "../tests/support/FakeUi.h"
#include "common/Log.h"
#include "common/SharedState.h"

namespace {

using namespace amb;

struct Writer {
  explicit Writer(bool verbose, bool timestamp = false) {
    state.Ui = &ui;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    ui.checks[QStringLiteral("CheckLogMethod")] = verbose ? 1 : 0;
    ui.SetMenuChecked(QStringLiteral("MNTimeStampLogFile"), timestamp);
  }
  QTemporaryDir dir;
  test::FakeUi ui;
  SharedState state;
};

void WriteAlternating(benchmark::State& bench, Writer& writer, const QString& first, const QString& second) {
  bool odd = false;
  for (auto _ : bench) {
    WriteLog(writer.state, odd ? first : second);
    odd = !odd;
  }
  bench.SetItemsProcessed(bench.iterations());
}

const QString kFirst = QStringLiteral("Processing document 1234");
const QString kSecond = QStringLiteral("Document filed");

void BM_WriteLogVerboseLine(benchmark::State& bench) {
  Writer writer(true);
  WriteAlternating(bench, writer, kFirst, kSecond);
}
BENCHMARK(BM_WriteLogVerboseLine);

void BM_WriteLogTimestampedLine(benchmark::State& bench) {
  Writer writer(true, true);
  WriteAlternating(bench, writer, kFirst, kSecond);
}
BENCHMARK(BM_WriteLogTimestampedLine);

void BM_WriteLogWarningLine(benchmark::State& bench) {
  Writer writer(true);
  WriteAlternating(bench, writer, QStringLiteral("Warning: first"), QStringLiteral("Warning: second"));
}
BENCHMARK(BM_WriteLogWarningLine);

void BM_WriteLogWhileOff(benchmark::State& bench) {
  Writer writer(false);
  WriteAlternating(bench, writer, kFirst, kSecond);
}
BENCHMARK(BM_WriteLogWhileOff);

}  // namespace
