// Filing one more document into a folder that holds 10 to 100,000 items, and putting it in its place
// in the folder's chain, first, in the middle or last: the platform's add and save, then the folder sort that
// filing runs after every add. The library carries the system's folder-item indexes, as set-up leaves it,
// and each item the rows a real filing leaves (trustees, activity, the folder's record of its add).
// Also a document passing through such a folder, already filed there. Logging is off, as in an
// unattended run without "&Verbose Logging". Time per filing = 1 / items_per_second.
#include <benchmark/benchmark.h>

#include "BenchLibrary.h"
#include "filing/FolderItemOrder.h"
#include "filing/FolderSort.h"

namespace {

using namespace amb;

constexpr int kFolder = 100;
constexpr int kNewDocument = 900000;

enum Place { kFirst, kMiddle, kLast };

// The new document's name: before every item, amid them, or after them all.
QString NewName(int items, int place) {
  if (place == kFirst) return QStringLiteral("Aaa new");
  if (place == kLast) return QStringLiteral("Zzz new");
  return QStringLiteral("Item %1 new").arg(items * 5, 7, 10, QChar(u'0'));
}

// One library whose folder holds `items` documents in name order.
struct Cabinet : bench::BenchLibrary {
  Cabinet(int items, int place) {
    Exec(
        QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                       "STATUS) VALUES (100, 100, 'Cabinet', 2, 'F', 0)"));
    Exec(QStringLiteral(
        "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (100, 100, 'AMBRELLIS')"));
    ExecNumbered(items,
                 QStringLiteral(
                     "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                     "STATUS) SELECT 200000 + v, 200000 + v, printf('Item %07d', v * 10), 1, 'D', 0 FROM n"));
    ExecNumbered(
        items, QStringLiteral(
                   "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
                   "DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, STATUS) SELECT 3000000 + v, 100, 0, 200000 + "
                   "v, 0, printf('Item %07d', v * 10), 'D', CASE WHEN v = %1 THEN 0 ELSE 3000001 + v END, "
                   "CASE WHEN v = 1 THEN 'Y' ELSE 'N' END, 0 FROM n")
                   .arg(items));
    AddFilingRows(items, 200000, kFolder);
    Exec(QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                        "STATUS) VALUES (%1, %1, '%2', 1, 'D', 0)")
             .arg(QString::number(kNewDocument), NewName(items, place)));
    Exec(
        QStringLiteral("CREATE INDEX DOCSADM.FOLDER_ITEM_TREL01 ON FOLDER_ITEM (DOCNUMBER, LIBRARY, PARENT, "
                       "PARENT_LIBRARY)"));
    Exec(
        QStringLiteral("CREATE INDEX DOCSADM.FOLDER_ITEM_TREL02 ON FOLDER_ITEM (PARENT, PARENT_LIBRARY, "
                       "\"NEXT\", LIBRARY)"));
    Exec(QStringLiteral(
        "CREATE INDEX DOCSADM.FOLDER_ITEM_TREL03 ON FOLDER_ITEM (PARENT, PARENT_LIBRARY, DISPLAYNAME)"));
    Connect();
  }
};

void BM_FileOneMoreItem(benchmark::State& bench) {
  Cabinet cabinet(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
  if (!cabinet.connected) {
    bench.SkipWithError("the library did not connect");
    return;
  }
  auto document = cabinet.library->OpenProfile(kNewDocument);
  for (auto _ : bench) {
    auto folder = cabinet.library->OpenFolder(kFolder);
    if (!folder || !folder->AddDocument(document) || !folder->Save(3)) {
      bench.SkipWithError("the platform did not file the document");
      return;
    }
    SortFolders(cabinet.state, kFolder, bench::kLibrary, 0, SortScope::AppendedItem);
    bench.PauseTiming();
    // Taking the document out again keeps the chain whole and in order.
    folder->RemoveDocument(document);
    bench.ResumeTiming();
  }
  bench.SetItemsProcessed(bench.iterations());
}
// Arguments: the items in the folder, and the new document's place (0 first, 1 middle, 2 last).
BENCHMARK(BM_FileOneMoreItem)
    ->ArgsProduct({{10, 100, 1000, 10000, 100000}, {kFirst, kMiddle, kLast}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// A document passing through the folder, already filed there: the chain's order is looked at and
// put back only where it is out of order, which it is not here.
void BM_PassThroughFolder(benchmark::State& bench) {
  Cabinet cabinet(static_cast<int>(bench.range(0)), kLast);
  if (!cabinet.connected) {
    bench.SkipWithError("the library did not connect");
    return;
  }
  for (auto _ : bench)
    if (!PutBackFolderOrder(cabinet.state, kFolder, bench::kLibrary, 0)) {
      bench.SkipWithError("the folder's order could not be read");
      return;
    }
  bench.SetItemsProcessed(bench.iterations());
}
// Argument: the items in the folder.
BENCHMARK(BM_PassThroughFolder)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
