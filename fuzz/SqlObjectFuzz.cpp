// Any statement text through the simulated SQL object of a library on one engine (FUZZ_ORACLE):
// translation, trigger definitions, the run and the reading of every value. The library starts
// with two small tables and a trigger, and is made afresh now and then so what inputs change does
// not pile up.
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dmsim/Simulator.h"

namespace {

using namespace amb::dmsim;

// A library takes 251 inputs. The input that opens it is not counted, because the check
// short-circuits before the increment. Then 250 more pass before the count reaches this.
constexpr int kRunsPerLibrary = 250;

// Members are destroyed in reverse order, so the SQL object, application and simulator go before
// Dir removes the session's files.
struct Library {
  QTemporaryDir Dir;
  std::unique_ptr<Simulator> Sim;
  amb::dm::DmApplicationPtr App;
  amb::dm::DmSqlObjectPtr Sql;
  int Runs = 0;
};

// FUZZ_ORACLE must be defined at build time; it picks both the engine and the seed tables' column
// types.
constexpr bool kOracle = FUZZ_ORACLE != 0;

// Results go unchecked. Both tables share K, and K = 2 matches two rows of U, so a join by K gives
// one-to-many rows.
void Seed(amb::dm::DmSqlObject& sql) {
  const char* const statements[] = {
      kOracle ? "CREATE TABLE DOCSADM.T (A NUMBER NULL, B VARCHAR2(10) NULL, K NUMBER NULL)"
              : "CREATE TABLE DOCSADM.T (A INT NULL, B VARCHAR(10) NULL, K INT NULL)",
      kOracle ? "CREATE TABLE DOCSADM.U (C NUMBER NULL, D VARCHAR2(20) NULL, K NUMBER NULL)"
              : "CREATE TABLE DOCSADM.U (C INT NULL, D VARCHAR(20) NULL, K INT NULL)",
      "INSERT INTO DOCSADM.T (A, B, K) VALUES (1, 'one', 1)",
      "INSERT INTO DOCSADM.T (A, B, K) VALUES (2, 'two', 2)",
      "INSERT INTO DOCSADM.U (C, D, K) VALUES (10, 'ten', 1)",
      "INSERT INTO DOCSADM.U (C, D, K) VALUES (20, 'twenty', 2)",
      "INSERT INTO DOCSADM.U (C, D, K) VALUES (21, 'twenty-one', 2)",
  };
  for (const char* statement : statements) sql.Execute(QString::fromUtf8(statement));
}

// Any failure here ends the whole fuzz run. The application logs on before its token is taken, and
// the SQL object gets its token and library before the seed runs.
std::unique_ptr<Library> OpenLibrary() {
  auto lib = std::make_unique<Library>();
  InitOptions options;
  options.Directory = lib->Dir.path() + QStringLiteral("/session");
  options.Libraries = {{QStringLiteral("LIB"), kOracle ? Engine::Oracle : Engine::SqlServer}};
  QString error;
  const QString session = InitSession(options, &error);
  if (session.isEmpty()) qFatal("cannot make a session: %s", qPrintable(error));
  lib->Sim = Simulator::Open(session, &error);
  if (!lib->Sim) qFatal("cannot open the session: %s", qPrintable(error));
  lib->App = lib->Sim->CreateApplication();
  lib->App->Logon(0);
  lib->Sql = lib->Sim->CreateSqlObject();
  lib->Sql->SetToken(lib->App->SecurityToken());
  lib->Sql->SetLibrary(QStringLiteral("LIB"));
  Seed(*lib->Sql);
  return lib;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<Library> lib;
  if (!lib || lib->Runs++ >= kRunsPerLibrary) {
    // The old library is released first, so two simulators and temporary folders never exist at
    // once.
    lib.reset();
    lib = OpenLibrary();
  }
  amb::dm::DmSqlObject& sql = *lib->Sql;
  sql.Execute(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  (void)sql.ErrorText();
  (void)sql.RowsAffected();
  for (int c = 1; c <= sql.ColumnCount(); ++c) (void)sql.ColumnName(c);
  // Rows and columns count from 1, and every value is read as text so that each column's
  // conversion runs.
  for (int row = 1; row <= sql.RowCount(); ++row) {
    sql.SetRow(row);
    for (int c = 1; c <= sql.ColumnCount(); ++c) (void)sql.ColumnValue(c).toString();
  }
  // Results are released before the next input runs on the same object.
  sql.ReleaseResults();
  return 0;
}
