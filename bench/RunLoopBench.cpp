// The run's own cost per queued row (lock, read, owner check, disposal, counters, search flags),
// with a pipeline that finishes every item at once: a library with 10,000 queued documents is
// worked in one batch, and in batches of 100 over looping passes. Logging is off, as in an
// unattended run without "&Verbose Logging"; time per row = 1 / items_per_second. The batches of 100
// are also taken in turns with the floor of their own statements (the same statements bound with the
// same values, straight into SQLite on a copy of the library as it was before), by the thread's CPU
// time, so that what the run costs beyond its engine's work shows whatever the machine. A single lock
// pass of 100 rows is timed at 10,000 and 20,000 waiting rows, with and without the lock indexes
// that set-up makes: with them, a pass costs what its batch costs. The pass that also takes folder
// items is timed with the indexes, as the simulator plans it and with statistics.
#include <benchmark/benchmark.h>

#include "BenchLibrary.h"
#include "FilingRoad.h"
#include "PairedTiming.h"
#include "StatementFloor.h"
#include "engine/runloop/QueueProtocol.h"
#include "engine/runloop/RunLoop.h"
#include "engine/runloop/RunLoopServices.h"

namespace {

using namespace amb;

constexpr int kRows = 10000;

class InstantPipeline : public RunLoopServices {
 public:
  bool ProcessDocument(SharedState& state, int, int, const QString&, const QVariant&) override {
    state.Run.CurrentDocStatus = 0;
    ++handed;
    return true;
  }
  bool ProcessFolderItem(SharedState&, int, const QString&) override { return ++handed > 0; }
  bool MoveDoc(SharedState&, int, int, const QString&, const QString&, int) override { return true; }
  int handed = 0;
};

// One library ready for runs, with `rows` fileable documents; the queue is refilled per iteration.
// Its library is made by another process and opened here, as the program opens a user's library.
struct Station : bench::BenchLibrary {
  explicit Station(dmsim::Engine engine, int rows = kRows, bool lockIndexes = true)
      : BenchLibrary(engine, bench::Preparation::Bare, bench::Origin::AnotherProcess), rows(rows) {
    CreateSettingsTable();
    CreateQueueTable(lockIndexes);
    ExecNumbered(
        rows, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, STATUS, ITEM_TYPE) "
                             "SELECT 100000 + v, v, 'Document', 0, 'D' FROM n"));
    Connect();
    ui.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
    ui.trees[QStringLiteral("TVRules")].push_back({bench::kLibrary, true, true});
  }

  // Every document queued once; with `folderItems`, every other row is a folder item instead.
  void Refill(bool folderItems = false) {
    Exec(QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    QueueRows(rows,
              folderItems ? QStringLiteral("CASE v % 2 WHEN 0 THEN 'FOLDER_ITEM' ELSE 'PROFILE' END")
                          : QStringLiteral("'PROFILE'"),
              true);
  }

  const int rows;
};

// A station's run over its whole queue, in batches of `batchSize` over looping passes (0: one batch).
struct QueueRun {
  QueueRun(Station& station, int batchSize) : station(station) {
    station.ui.texts[QStringLiteral("TextBatchSize")] = QString::number(batchSize);
    station.ui.checks[QStringLiteral("CheckLoop")] = batchSize > 0 ? 1 : 0;
    // Looping passes end when the queue is empty, as an Exit during the loop delay would end them.
    hooks.Sleep = [this](int) {
      if (pipeline.handed >= this->station.rows) this->station.state.Run.LoopDelayActive = false;
    };
    run = std::make_unique<RunLoop>(station.state, pipeline, hooks);
  }

  // The queue filled again (not timed), then worked; true when every row was handed over.
  bool Go(amb::bench::Timing* timing = nullptr) {
    station.Refill();
    pipeline.handed = 0;
    const amb::bench::Timing took = amb::bench::Time([&] { run->Button_Go_Click(); });
    if (timing) *timing = took;
    return pipeline.handed == station.rows;
  }

  Station& station;
  InstantPipeline pipeline;
  RunLoopHooks hooks;
  std::unique_ptr<RunLoop> run;
};

void RunQueue(benchmark::State& bench, dmsim::Engine engine, int batchSize) {
  Station station(engine);
  if (!station.connected) {
    bench.SkipWithError("the library did not connect");
    return;
  }
  QueueRun queue(station, batchSize);
  for (auto _ : bench) {
    bench.PauseTiming();
    station.Refill();
    queue.pipeline.handed = 0;
    bench.ResumeTiming();
    queue.run->Button_Go_Click();
    if (queue.pipeline.handed != kRows) bench.SkipWithError("not every row was handed over");
  }
  bench.SetItemsProcessed(bench.iterations() * kRows);
}

void BM_RunLoopOneBatch(benchmark::State& bench) {
  RunQueue(bench, static_cast<dmsim::Engine>(bench.range(0)), 0);
}
BENCHMARK(BM_RunLoopOneBatch)
    ->Arg(static_cast<int>(dmsim::Engine::SqlServer))
    ->Arg(static_cast<int>(dmsim::Engine::Oracle))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_RunLoopBatchesOf100(benchmark::State& bench) {
  RunQueue(bench, static_cast<dmsim::Engine>(bench.range(0)), 100);
}
BENCHMARK(BM_RunLoopBatchesOf100)
    ->Arg(static_cast<int>(dmsim::Engine::SqlServer))
    ->Arg(static_cast<int>(dmsim::Engine::Oracle))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The floor of one run of `twin`'s queue: the run recorded (not timed) after the library was copied,
// its statements ready to run again on the copy. Null with `problem` when it could not be made.
std::unique_ptr<amb::bench::Floor> RecordedFloor(QueueRun& twin, const QString& copy,
                                                 amb::bench::RunRecords* records, QString* problem) {
  twin.station.Refill();
  *problem = amb::bench::Snapshot(twin.station.db->Config(), copy);
  if (!problem->isEmpty()) return nullptr;
  records->clear();
  twin.pipeline.handed = 0;
  twin.station.db->SetRecording(records);
  twin.run->Button_Go_Click();
  twin.station.db->SetRecording(nullptr);
  dmsim::LibraryConfig config = twin.station.db->Config();
  config.File = copy;
  auto floor = std::make_unique<amb::bench::Floor>(config, *records);
  if (twin.pipeline.handed != twin.station.rows) *problem = QStringLiteral("the twin's run left rows");
  if (problem->isEmpty()) *problem = floor->problem;
  return problem->isEmpty() ? std::move(floor) : nullptr;
}

// The run in batches of 100 against its floor, in turns: each pair times one run of the station and
// the replay of a twin's run of the same queue, each side first in every other pair. Counters: the
// median CPU time a row of each side, the median ratio run / floor and its spread.
void BM_RunLoopBatchesOf100OverItsFloor(benchmark::State& bench) {
  const auto engine = static_cast<dmsim::Engine>(bench.range(0));
  Station station(engine), twin(engine);
  if (!station.connected || !twin.connected) {
    bench.SkipWithError("the library did not connect");
    return;
  }
  QueueRun timed(station, 100), recorded(twin, 100);
  std::vector<double> ratios, runUs, floorUs;
  const QString copy = twin.dir.path() + QStringLiteral("/floor.sqlite");
  for (auto _ : bench) {
    for (int t = 0; t < 7; ++t) {
      amb::bench::RunRecords records;
      QString problem;
      const auto floor = RecordedFloor(recorded, copy, &records, &problem);
      if (!floor) {
        bench.SkipWithError(problem.toUtf8().constData());
        return;
      }
      amb::bench::Timing run, replay;
      bool handed = false;
      amb::bench::BothInTurn(
          t % 2 == 0, [&] { handed = timed.Go(&run); },
          [&] { replay = amb::bench::Time([&] { floor->Run(); }); });
      if (!handed || !floor->problem.isEmpty()) {
        bench.SkipWithError("a run left rows, or its floor ended otherwise");
        return;
      }
      ratios.push_back(run.cpu / replay.cpu);
      runUs.push_back(run.cpu * 1e6 / kRows);
      floorUs.push_back(replay.cpu * 1e6 / kRows);
    }
  }
  const amb::bench::Ratio ratio = amb::bench::RatioOf(ratios);
  bench.counters["run_us_per_row"] = amb::bench::Median(runUs);
  bench.counters["floor_us_per_row"] = amb::bench::Median(floorUs);
  bench.counters["run_over_floor"] = ratio.median;
  bench.counters["low"] = ratio.low;
  bench.counters["high"] = ratio.high;
}
BENCHMARK(BM_RunLoopBatchesOf100OverItsFloor)
    ->Arg(static_cast<int>(dmsim::Engine::SqlServer))
    ->Arg(static_cast<int>(dmsim::Engine::Oracle))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One lock pass of 100 rows over `rows` waiting rows, locked again and again. With `statistics`,
// SQLite has measured the queue (ANALYZE) before the passes, as a real engine keeps statistics; the
// simulator itself never does.
void LockPass(benchmark::State& bench, int rows, bool lockIndexes, bool folderItems,
              bool statistics = false) {
  Station station(dmsim::Engine::SqlServer, rows, lockIndexes);
  if (!station.connected) {
    bench.SkipWithError("the library did not connect");
    return;
  }
  station.Refill(folderItems);
  if (statistics) station.Exec(QStringLiteral("ANALYZE DOCSADM"));
  BatchOptions options;
  options.BatchSize = 100;
  options.FolderItems = folderItems;
  for (auto _ : bench) {
    bench.PauseTiming();
    station.Exec(
        QStringLiteral("UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = 0, LOCKED_BY = '' WHERE STATUS = -1"));
    bench.ResumeTiming();
    if (LockBatch(station.state, options) != 100) bench.SkipWithError("the pass did not lock 100 rows");
  }
}

// range(0) waiting documents; range(1) is 1 with the lock indexes that set-up makes.
void BM_LockPassOf100(benchmark::State& bench) {
  LockPass(bench, static_cast<int>(bench.range(0)), bench.range(1) != 0, false);
}
BENCHMARK(BM_LockPassOf100)->ArgsProduct({{10000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond);

// "Process Folder Items" on: range(0) waiting rows, half documents and half folder items, with
// set-up's lock indexes; range(1) is 1 with statistics.
void BM_LockPassOf100FolderItems(benchmark::State& bench) {
  LockPass(bench, static_cast<int>(bench.range(0)), true, true, bench.range(1) != 0);
}
BENCHMARK(BM_LockPassOf100FolderItems)->ArgsProduct({{10000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
