// Opening the pending rows window on a large queue: the two reads of 100,000 queued rows (documents
// with their profiles' details, then folder items) into the window's model, and one sort by a
// column. Logging is off, as without "&Verbose Logging"; time per row = 1 / items_per_second.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "../tests/support/FakeUi.h"
#include "admin/PendingRows.h"
#include "common/Dialogs.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"

namespace {

using namespace amb;

constexpr int kDocuments = 90000;
constexpr int kFolderItems = 10000;
const QString kLibrary = QStringLiteral("MAINLIB");

struct Library {
  Library() : settings(dir.path() + QStringLiteral("/settings")) {
    dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = {{kLibrary, dmsim::Engine::SqlServer}};
    QString error;
    sim = dmsim::Simulator::Open(dmsim::InitSession(options, &error), &error);
    sim->Hooks().LogStatements = false;
    auto db = sim->Session()->Database(kLibrary);
    db->Exec(QStringLiteral(
        "CREATE TABLE DOCSADM.TREL_SETTINGS (BOOLEAN_VAL Varchar(1), CHAR_VAL Varchar(1024), DATE_VAL DATE, "
        "INT_VAL Int, KEY_TYPE Int, MASTER_KEY Varchar(64), SECTION_KEY Varchar(64), SUB_KEY Varchar(64))"));
    db->Exec(
        QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY Varchar(32), TABLE_NAME Varchar(32), "
                       "MACHINE_NAME Varchar(32), SID Int, RETRY_COUNT Int, STATUS Int, LOCK_TIME DATE)"));
    int key = 9000;
    for (const char* column : {"TABLE_NAME", "MACHINE_NAME", "LOCK_TIME"})
      db->Exec(QStringLiteral("INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME) VALUES (%1, "
                              "'NEEDS_FOLDERING', '%2')")
                   .arg(key++)
                   .arg(QLatin1String(column)));
    db->Exec(QStringLiteral(
                 "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) INSERT "
                 "INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, STATUS, ITEM_TYPE, AUTHOR, TYPIST, "
                 "DOCUMENTTYPE, APPLICATION) SELECT 100000 + v, v, 'Document ' || v, 0, 'D', 21, 22, 40, "
                 "1 FROM n")
                 .arg(kDocuments));
    db->Exec(
        QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) INSERT "
                       "INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT, "
                       "MACHINE_NAME) SELECT v, 'PROFILE', 0, '', 0, '' FROM n")
            .arg(kDocuments));
    db->Exec(QStringLiteral(
                 "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) INSERT "
                 "INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) SELECT v, "
                 "'FOLDER_ITEM', 0, '', 0 FROM n")
                 .arg(kFolderItems));

    state.Ui = &ui;
    state.Settings = &settings;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    state.Session.Dm = sim.get();
    state.Session.FusionApp = sim->CreateApplication();
    state.Session.FusionApp->Logon(0);
    state.Session.SessionToken = state.Session.FusionApp->SecurityToken();
    state.Session.LibsObject = state.Session.FusionApp->Libraries();
    ConnectLibrary(state, kLibrary);
  }

  QTemporaryDir dir;
  test::FakeUi ui;
  SettingsStore settings;
  SharedState state;
  std::unique_ptr<dmsim::Simulator> sim;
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
