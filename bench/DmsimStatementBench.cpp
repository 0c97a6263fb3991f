// The cost of a statement sent through the simulated SQL object (dialect translation, then
// execution and a materialised result) against the same statement prepared and run directly in
// SQLite on the same connection: a keyed SELECT and a keyed UPDATE.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/dmsim/DialectTranslator.h"
#include "platform/dmsim/Simulator.h"

namespace {

using namespace amb::dmsim;

const char kSelect[] = "SELECT DOCNAME, STATUS FROM DOCSADM.PROFILE WHERE DOCNUMBER = 420 OPTION (MAXDOP 1)";
const char kSelectDirect[] = "SELECT DOCNAME, STATUS FROM DOCSADM.PROFILE WHERE DOCNUMBER = 420";
const char kUpdate[] = "UPDATE DOCSADM.PROFILE SET STATUS = 0, DOCNAME = 'Memo' WHERE DOCNUMBER = 420";

// One library with a thousand profiles, shared by the benchmarks of this program.
struct Library {
  Library() {
    InitOptions options;
    options.Directory = dir.path();
    options.Libraries = {{QStringLiteral("MAINLIB"), Engine::SqlServer}};
    QString error;
    sim = Simulator::Open(InitSession(options, &error), &error);
    auto app = sim->CreateApplication();
    app->Logon(0);
    sql = sim->CreateSqlObject();
    sql->SetToken(app->SecurityToken());
    sql->SetLibrary(QStringLiteral("MAINLIB"));
    db = sim->Session()->Database(QStringLiteral("MAINLIB"));
    db->Exec(
        QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 1000) "
                       "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, STATUS, ITEM_TYPE) "
                       "SELECT 5000 + v, v, 'Doc', 0, 'D' FROM n"));
  }
  QTemporaryDir dir;
  std::unique_ptr<Simulator> sim;
  amb::dm::DmSqlObjectPtr sql;
  std::shared_ptr<LibraryDatabase> db;
};

Library& Shared() {
  static Library library;
  return library;
}

void RunDirect(sqlite3* db, const char* text, bool query, benchmark::State& state) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, text, -1, &stmt, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (query) benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
  }
  if (rc != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
}

void BM_KeyedSelectThroughSqlObject(benchmark::State& state) {
  auto& lib = Shared();
  const QString text = QString::fromLatin1(kSelect);
  for (auto _ : state) {
    lib.sql->ReleaseResults();
    if (lib.sql->Execute(text) != 0) state.SkipWithError("statement failed");
    benchmark::DoNotOptimize(lib.sql->ColumnValue(1));
  }
}
BENCHMARK(BM_KeyedSelectThroughSqlObject);

void BM_KeyedSelectDirect(benchmark::State& state) {
  auto& lib = Shared();
  for (auto _ : state) RunDirect(lib.db->Handle(), kSelectDirect, true, state);
}
BENCHMARK(BM_KeyedSelectDirect);

void BM_KeyedUpdateThroughSqlObject(benchmark::State& state) {
  auto& lib = Shared();
  const QString text = QString::fromLatin1(kUpdate);
  for (auto _ : state) {
    lib.sql->ReleaseResults();
    if (lib.sql->Execute(text) != 0 || lib.sql->RowsAffected() != 1) state.SkipWithError("statement failed");
  }
}
BENCHMARK(BM_KeyedUpdateThroughSqlObject);

void BM_KeyedUpdateDirect(benchmark::State& state) {
  auto& lib = Shared();
  for (auto _ : state) RunDirect(lib.db->Handle(), kUpdate, false, state);
}
BENCHMARK(BM_KeyedUpdateDirect);

// The translation alone, for each statement.
void BM_TranslateSelect(benchmark::State& state) {
  auto& lib = Shared();
  const QString text = QString::fromLatin1(kSelect);
  for (auto _ : state) benchmark::DoNotOptimize(TranslateStatement(text, lib.db->Dialect()));
}
BENCHMARK(BM_TranslateSelect);

void BM_TranslateUpdate(benchmark::State& state) {
  auto& lib = Shared();
  const QString text = QString::fromLatin1(kUpdate);
  for (auto _ : state) benchmark::DoNotOptimize(TranslateStatement(text, lib.db->Dialect()));
}
BENCHMARK(BM_TranslateUpdate);

}  // namespace
