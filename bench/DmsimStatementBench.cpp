// The cost of a statement sent through the simulated SQL object (dialect translation, then
// execution and a materialised result) against the same statement prepared and run directly in
// SQLite on the same connection: a keyed SELECT and a keyed UPDATE. The statements with a new key
// each time run with the translations shared by shape (as the system runs them) and with every
// statement translated and prepared on its own; the difference is what translation and preparation
// cost per statement.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/dmsim/DialectTranslator.h"
#include "platform/dmsim/Simulator.h"
#include "platform/dmsim/StatementShape.h"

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

// Keyed statements with another key each time (the literals are what differ between the statements
// the system sends), the statement log off; range(0) is 1 with the translations shared by shape, 0
// without.
void RunVaryingKeys(benchmark::State& state, const char* pattern) {
  auto& lib = Shared();
  lib.sim->Hooks().CacheStatements = state.range(0) != 0;
  lib.sim->Hooks().LogStatements = false;  // as in a run: the log is the tests' view
  const QString text = QString::fromLatin1(pattern);
  int key = 0;
  for (auto _ : state) {
    lib.sql->ReleaseResults();
    if (lib.sql->Execute(text.arg(key++ % 1000 + 1)) != 0) state.SkipWithError("statement failed");
    benchmark::DoNotOptimize(lib.sql->ColumnValue(1));
  }
  lib.sim->Hooks().CacheStatements = true;
  lib.sim->Hooks().LogStatements = true;
}

void BM_VaryingKeySelectThroughSqlObject(benchmark::State& state) {
  RunVaryingKeys(state, "SELECT DOCNAME, STATUS FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1 OPTION (MAXDOP 1)");
}
BENCHMARK(BM_VaryingKeySelectThroughSqlObject)->Arg(1)->Arg(0);

void BM_VaryingKeyUpdateThroughSqlObject(benchmark::State& state) {
  RunVaryingKeys(state, "UPDATE DOCSADM.PROFILE SET STATUS = 0, DOCNAME = 'Memo' WHERE DOCNUMBER = %1");
}
BENCHMARK(BM_VaryingKeyUpdateThroughSqlObject)->Arg(1)->Arg(0);

// A long statement of the kind a filing sends many times per document (a folder's chain ends,
// with literals in several places): what the way from its text to its rows costs when its texts are
// long.
const char kChainQuery[] =
    "SELECT 1, FI.DISPLAYNAME FROM DOCSADM.FOLDER_ITEM FI "
    "WHERE FI.PARENT = %1 "
    "AND FI.PARENT_LIBRARY = (SELECT SYSTEM_ID FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'MAINLIB') "
    "AND FI.[NEXT] = 0 UNION ALL SELECT 1, FI.DISPLAYNAME FROM DOCSADM.FOLDER_ITEM FI "
    "WHERE FI.PARENT = %1 "
    "AND FI.PARENT_LIBRARY = (SELECT SYSTEM_ID FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'MAINLIB') "
    "AND FI.[NEXT] IS NULL UNION ALL SELECT 2, MIN(FI.DISPLAYNAME) FROM DOCSADM.FOLDER_ITEM FI "
    "WHERE FI.PARENT = %1 "
    "AND FI.PARENT_LIBRARY = (SELECT SYSTEM_ID FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'MAINLIB') "
    "AND FI.DISPLAYNAME > 'Pleading 92 - Lease review' OPTION (MAXDOP 1)";

void BM_VaryingKeyChainQueryThroughSqlObject(benchmark::State& state) {
  RunVaryingKeys(state, kChainQuery);
}
BENCHMARK(BM_VaryingKeyChainQueryThroughSqlObject)->Arg(1);

// Lifting the literals out of a statement: what a statement of a known shape costs besides running.
void BM_LiftLiterals(benchmark::State& state) {
  const QString text = QString::fromLatin1(kUpdate);
  for (auto _ : state) benchmark::DoNotOptimize(LiftLiterals(text));
}
BENCHMARK(BM_LiftLiterals);

// Masking the literals of a long statement: what finding a statement's shape costs per statement.
void BM_MaskLiterals(benchmark::State& state) {
  const QString text = QString::fromLatin1(kChainQuery).arg(420);
  LiteralMask mask;
  for (auto _ : state) benchmark::DoNotOptimize(MaskLiterals(text, &mask));
}
BENCHMARK(BM_MaskLiterals);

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
