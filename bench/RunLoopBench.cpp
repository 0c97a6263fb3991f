// The run's own cost per queued row (lock, read, owner check, disposal, counters, search flags),
// with a pipeline that finishes every item at once: a library with 10,000 queued documents is
// worked in one batch, and in batches of 100 over looping passes. Logging is off, as in an
// unattended run without "&Verbose Logging"; time per row = 1 / items_per_second. A single lock
// pass of 100 rows is timed at 10,000 and 20,000 waiting rows, with and without the lock-order
// index that set-up makes: with it, a pass costs what its batch costs.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "../tests/support/FakeUi.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "engine/runloop/QueueProtocol.h"
#include "engine/runloop/RunLoop.h"
#include "engine/runloop/RunLoopServices.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"

namespace {

using namespace amb;

constexpr int kRows = 10000;
const QString kLibrary = QStringLiteral("MAINLIB");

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

// One library ready for runs, with kRows fileable documents; the queue is refilled per iteration.
struct Station {
  explicit Station(dmsim::Engine engine, int rows = kRows)
      : rows(rows), settings(dir.path() + QStringLiteral("/settings")) {
    dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = {{kLibrary, engine}};
    QString error;
    sim = dmsim::Simulator::Open(dmsim::InitSession(options, &error), &error);
    sim->Hooks().LogStatements = false;
    db = sim->Session()->Database(kLibrary);
    const bool oracle = engine == dmsim::Engine::Oracle;
    const QString text = oracle ? QStringLiteral("Varchar2") : QStringLiteral("Varchar");
    const QString number = oracle ? QStringLiteral("Number") : QStringLiteral("Int");
    db->Exec(QStringLiteral(
                 "CREATE TABLE DOCSADM.TREL_SETTINGS (BOOLEAN_VAL %1(1), CHAR_VAL %1(1024), DATE_VAL "
                 "DATE, INT_VAL %2, KEY_TYPE %2, MASTER_KEY %1(64), SECTION_KEY %1(64), SUB_KEY %1(64))")
                 .arg(text, number));
    db->Exec(QStringLiteral(
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, CHAR_VAL, "
        "INT_VAL) VALUES ('AMBRELLIS', 'RULE_VALUES', 'Tax', 1, 'x', 1)"));
    db->Exec(QStringLiteral(
                 "CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY %1(32), TABLE_NAME %1(32), MACHINE_NAME "
                 "%1(32), SID %2, PARENT %2, LIBRARY %2, PARENT_LIBRARY %2, RETRY_COUNT %2, STATUS %2, "
                 "DOCSTATUS %2, LOCK_TIME DATE)")
                 .arg(text, number));
    db->Exec(QStringLiteral(
        "CREATE INDEX DOCSADM.NEEDS_FOLDERING_INDEX ON NEEDS_FOLDERING (SID, STATUS, LOCKED_BY)"));
    int key = 9000;
    for (const char* column : {"TABLE_NAME", "MACHINE_NAME", "LOCK_TIME"})
      db->Exec(QStringLiteral("INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME) VALUES (%1, "
                              "'NEEDS_FOLDERING', '%2')")
                   .arg(key++)
                   .arg(QLatin1String(column)));
    db->Exec(QStringLiteral(
                 "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) INSERT "
                 "INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, STATUS, ITEM_TYPE) SELECT 100000 + "
                 "v, v, 'Document', 0, 'D' FROM n")
                 .arg(rows));
    freeText = oracle ? QStringLiteral("NULL") : QStringLiteral("''");

    state.Ui = &ui;
    state.Settings = &settings;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    state.Program.MachineName = QStringLiteral("WS1");
    state.Program.CommandLine = QStringLiteral("/G");
    state.Session.Dm = sim.get();
    state.Session.FusionApp = sim->CreateApplication();
    state.Session.FusionApp->Logon(0);
    state.Session.SessionToken = state.Session.FusionApp->SecurityToken();
    state.Session.LibsObject = state.Session.FusionApp->Libraries();
    connected = ConnectLibrary(state, kLibrary);
    ui.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
    ui.trees[QStringLiteral("TVRules")].push_back({kLibrary, true, true});
  }

  void Refill() {
    db->Exec(QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    db->Exec(
        QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) INSERT "
                       "INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT, "
                       "MACHINE_NAME) SELECT v, 'PROFILE', 0, %2, 0, %2 FROM n")
            .arg(rows)
            .arg(freeText));
  }

  void AddLockOrderIndex() {
    db->Exec(QStringLiteral(
        "CREATE INDEX DOCSADM.NEEDS_FOLDERING_LOCK_ORDER ON NEEDS_FOLDERING (RETRY_COUNT, TABLE_NAME, SID)"));
  }

  const int rows;
  QTemporaryDir dir;
  SettingsStore settings;
  std::unique_ptr<dmsim::Simulator> sim;
  std::shared_ptr<dmsim::LibraryDatabase> db;
  QString freeText;
  test::FakeUi ui;
  SharedState state;
  bool connected = false;
};

void RunQueue(benchmark::State& bench, dmsim::Engine engine, int batchSize) {
  Station station(engine);
  if (!station.connected) {
    bench.SkipWithError("the library did not connect");
    return;
  }
  station.ui.texts[QStringLiteral("TextBatchSize")] = QString::number(batchSize);
  station.ui.checks[QStringLiteral("CheckLoop")] = batchSize > 0 ? 1 : 0;
  InstantPipeline pipeline;
  RunLoopHooks hooks;
  // Looping passes end when the queue is empty, as an Exit during the loop delay would end them.
  hooks.Sleep = [&](int) {
    if (pipeline.handed >= kRows) station.state.Run.LoopDelayActive = false;
  };
  RunLoop run(station.state, pipeline, hooks);
  for (auto _ : bench) {
    bench.PauseTiming();
    station.Refill();
    pipeline.handed = 0;
    bench.ResumeTiming();
    run.Button_Go_Click();
    if (pipeline.handed != kRows) bench.SkipWithError("not every row was handed over");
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

// One lock pass of 100 rows over range(0) waiting rows; range(1) is 1 with the lock-order index.
void BM_LockPassOf100(benchmark::State& bench) {
  Station station(dmsim::Engine::SqlServer, static_cast<int>(bench.range(0)));
  if (!station.connected) {
    bench.SkipWithError("the library did not connect");
    return;
  }
  if (bench.range(1) != 0) station.AddLockOrderIndex();
  station.Refill();
  BatchOptions options;
  options.BatchSize = 100;
  for (auto _ : bench) {
    bench.PauseTiming();
    station.db->Exec(
        QStringLiteral("UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = 0, LOCKED_BY = '' WHERE "
                       "STATUS = -1"));
    bench.ResumeTiming();
    if (LockBatch(station.state, options) != 100) bench.SkipWithError("the pass did not lock 100 rows");
  }
}
BENCHMARK(BM_LockPassOf100)
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({10000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
