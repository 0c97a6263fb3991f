// Opening the pending rows window on a large queue: the two reads of 100,000 queued rows (documents
// with their profiles' details, then folder items) into the window's model, and one sort by a
// column. Logging is off, as without "&Verbose Logging"; time per row = 1 / items_per_second.
#include <benchmark/benchmark.h>

#include "BenchLibrary.h"
#include "admin/PendingRows.h"

namespace {

using namespace amb;

constexpr int kDocuments = 90000;
constexpr int kFolderItems = 10000;
// A library with kDocuments queued documents and kFolderItems queued folder items.
struct Library : bench::BenchLibrary {
  Library() {
    CreateSettingsTable();
    CreateQueueTable(true);
    ExecNumbered(
        kDocuments,
        QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, STATUS, ITEM_TYPE, "
                       "AUTHOR, TYPIST, DOCUMENTTYPE, APPLICATION) SELECT 100000 + v, v, "
                       "'Document ' || v, 0, 'D', 21, 22, 40, 1 FROM n"));
    QueueRows(kDocuments, QStringLiteral("'PROFILE'"), true);
    QueueRows(kFolderItems, QStringLiteral("'FOLDER_ITEM'"), false);
    Connect();
  }
};

void BM_OpenLargeQueue(benchmark::State& bench) {
  Library library;
  PendingRows rows(library.state);
  for (auto _ : bench) {
    rows.RefreshMe();
    benchmark::DoNotOptimize(rows.Model().rowCount());
  }
  bench.SetItemsProcessed(bench.iterations() * (kDocuments + kFolderItems));
}
BENCHMARK(BM_OpenLargeQueue)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortLargeQueue(benchmark::State& bench) {
  Library library;
  PendingRows rows(library.state);
  rows.RefreshMe();
  for (auto _ : bench) rows.SortByColumn(rows.Model().ColumnOf(QStringLiteral("DOCNAME")));
  bench.SetItemsProcessed(bench.iterations() * (kDocuments + kFolderItems));
}
BENCHMARK(BM_SortLargeQueue)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
