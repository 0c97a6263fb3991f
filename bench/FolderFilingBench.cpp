// Filing one more document into a folder that holds 10 or 10,000 items, and putting it in its place
// in the folder's chain: the platform's add and save, then the folder sort that filing runs after
// every add. The library carries the system's folder-item indexes, as set-up leaves it. Logging is
// off, as in an unattended run without "&Verbose Logging". Time per filing = 1 / items_per_second.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "../tests/support/FakeUi.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "filing/FolderSort.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"

namespace {

using namespace amb;

const QString kLibrary = QStringLiteral("MAINLIB");
constexpr int kFolder = 100;
constexpr int kNewDocument = 900000;

// One library whose folder holds `items` documents in name order.
struct Cabinet {
  explicit Cabinet(int items) : settings(dir.path() + QStringLiteral("/settings")) {
    dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = {{kLibrary, dmsim::Engine::SqlServer}};
    QString error;
    sim = dmsim::Simulator::Open(dmsim::InitSession(options, &error), &error);
    sim->Hooks().LogStatements = false;
    auto db = sim->Session()->Database(kLibrary);
    db->Exec(
        QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                       "STATUS) VALUES (100, 100, 'Cabinet', 2, 'F', 0)"));
    db->Exec(QStringLiteral(
        "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (100, 100, 'AMBRELLIS')"));
    db->Exec(QStringLiteral(
                 "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) INSERT INTO "
                 "DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, STATUS) SELECT "
                 "200000 + v, 200000 + v, printf('Item %06d', v * 10), 1, 'D', 0 FROM n")
                 .arg(items));
    db->Exec(QStringLiteral(
                 "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) INSERT INTO "
                 "DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, DISPLAYNAME, "
                 "NODE_TYPE, \"NEXT\", ISFIRST, STATUS) SELECT 300000 + v, 100, 0, 200000 + v, 0, "
                 "printf('Item %06d', v * 10), 'D', CASE WHEN v = %1 THEN 0 ELSE 300001 + v END, CASE WHEN v "
                 "= 1 THEN 'Y' ELSE 'N' END, 0 FROM n")
                 .arg(items));
    db->Exec(
        QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                       "STATUS) VALUES (%1, %1, 'Item %2 new', 1, 'D', 0)")
            .arg(kNewDocument)
            .arg(items * 5, 6, 10, QChar(u'0')));
    db->Exec(
        QStringLiteral("CREATE INDEX DOCSADM.FOLDER_ITEM_TREL01 ON FOLDER_ITEM (DOCNUMBER, LIBRARY, PARENT, "
                       "PARENT_LIBRARY)"));
    db->Exec(
        QStringLiteral("CREATE INDEX DOCSADM.FOLDER_ITEM_TREL02 ON FOLDER_ITEM (PARENT, PARENT_LIBRARY, "
                       "\"NEXT\", LIBRARY)"));
    db->Exec(QStringLiteral(
        "CREATE INDEX DOCSADM.FOLDER_ITEM_TREL03 ON FOLDER_ITEM (PARENT, PARENT_LIBRARY, DISPLAYNAME)"));

    state.Ui = &ui;
    state.Settings = &settings;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    state.Program.CommandLine = QStringLiteral("/G");
    state.Session.Dm = sim.get();
    state.Session.FusionApp = sim->CreateApplication();
    state.Session.FusionApp->Logon(0);
    state.Session.SessionToken = state.Session.FusionApp->SecurityToken();
    state.Session.LibsObject = state.Session.FusionApp->Libraries();
    connected = ConnectLibrary(state, kLibrary);
    library = state.Session.LibsObject->Item(1);
  }

  QTemporaryDir dir;
  SettingsStore settings;
  std::unique_ptr<dmsim::Simulator> sim;
  test::FakeUi ui;
  SharedState state;
  dm::DmLibraryPtr library;
  bool connected = false;
};

void BM_FileOneMoreItem(benchmark::State& bench) {
  Cabinet cabinet(static_cast<int>(bench.range(0)));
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
    SortFolders(cabinet.state, kFolder, kLibrary, 0, SortScope::AppendedItem);
    bench.PauseTiming();
    // Taking the document out again keeps the chain whole and in order.
    folder->RemoveDocument(document);
    bench.ResumeTiming();
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_FileOneMoreItem)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
