#pragma once
// One simulated library for the benchmarks: a session in a temporary folder and a shared state
// logged on to it as the program logs on (a fake main window, the settings store and the log in the
// folder, workstation "WS1", command line "/G"). The simulator's logs and logging are off, as in an
// unattended run without "&Verbose Logging", unless a benchmark turns them on. A benchmark either
// builds the tables it needs on a bare library, or has the library set up by the system's own
// set-up, then connects it.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "../../tests/support/FakeUi.h"
#include "DmsimCommands.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"
#include "setup/SystemTables.h"

namespace amb::bench {

inline const QString kLibrary = QStringLiteral("MAINLIB");

// The numbers 1 to `count` as a table n(v), to put before "INSERT ... SELECT ... FROM n".
inline QString Numbers(int count) {
  return QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) ")
      .arg(count);
}

enum class Preparation {
  Bare,        // the simulator's library as created, without the system's tables
  SystemSetUp  // the system's own "Setup a Library", every question answered with its default
};

// Where a library is made: by the bench's own process, or by another one, as a user's library is,
// so that the process's first connection of the engine is the look into a library file, as the
// program's is.
enum class Origin { ThisProcess, AnotherProcess };

// The session of `options` made by a child process; its path, or empty.
inline QString InitSessionInAnotherProcess(const dmsim::InitOptions& options) {
  const pid_t child = ::fork();
  if (child == 0) {
    QString error;
    ::_exit(dmsim::InitSession(options, &error).isEmpty() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  return QDir(options.Directory).absoluteFilePath(QStringLiteral("session.ini"));
}

class BenchLibrary {
 public:
  explicit BenchLibrary(dmsim::Engine engine = dmsim::Engine::SqlServer,
                        Preparation preparation = Preparation::Bare, Origin origin = Origin::ThisProcess)
      : settings(dir.path() + QStringLiteral("/settings")), engine_(engine) {
    dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = {{kLibrary, engine}};
    QString error;
    sessionPath = origin == Origin::AnotherProcess ? InitSessionInAnotherProcess(options)
                                                   : dmsim::InitSession(options, &error);
    if (preparation == Preparation::SystemSetUp)
      setUp = RunTool(
          [this](auto& o, auto& out, auto& err) { return dmsim::tool::RunSetup(o, false, out, err); });
    sim = dmsim::Simulator::Open(sessionPath, &error);
    if (!sim) return;
    sim->Hooks().LogStatements = false;
    sim->Hooks().LogClientCommands = false;
    db = sim->Session()->Database(kLibrary);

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
  }

  bool Connect() {
    connected = sim && ConnectLibrary(state, kLibrary);
    if (connected) library = state.Session.LibraryObject;
    return connected;
  }

  bool Oracle() const { return engine_ == dmsim::Engine::Oracle; }
  QString TextType() const { return Oracle() ? QStringLiteral("Varchar2") : QStringLiteral("Varchar"); }
  QString NumberType() const { return Oracle() ? QStringLiteral("Number") : QStringLiteral("Int"); }
  // What a queued row holds in an empty text column: Oracle keeps no empty texts.
  QString EmptyText() const { return Oracle() ? QStringLiteral("NULL") : QStringLiteral("''"); }

  // Runs SQLite's SQL on the library, past the statement log.
  // A statement that fails is told on the standard error, so that a bench that cannot fill its
  // library says why.
  bool Exec(const QString& sql) {
    QString error;
    if (db && db->Exec(sql, &error)) return true;
    std::fprintf(stderr, "bench statement failed: %s\n  %s\n", error.toUtf8().constData(),
                 sql.toUtf8().constData());
    return false;
  }
  // Runs an "INSERT ... SELECT ... FROM n" of SQLite's SQL with n(v) the numbers 1 to `count`.
  bool ExecNumbered(int count, const QString& sql) { return Exec(Numbers(count) + sql); }

  // Sends a statement in the engine's dialect through a SQL object, as the system sends it ("[OWNER]"
  // stands for the schema owner); true when it ran.
  bool Send(QString statement) {
    if (!sim) return false;
    const dm::DmSqlObjectPtr sql = sim->CreateSqlObject();
    sql->SetToken(state.Session.SessionToken);
    sql->SetLibrary(kLibrary);
    return sql->Execute(statement.replace(QStringLiteral("[OWNER]"), Owner())) == 0;
  }

  // The settings table with one rule value, as a library that holds rules has it. Tables and indexes
  // are made through a SQL object, so that their text columns compare as the engine's do.
  void CreateSettingsTable() {
    Send(QStringLiteral(
             "CREATE TABLE [OWNER].TREL_SETTINGS (BOOLEAN_VAL %1(1), CHAR_VAL %1(1024), DATE_VAL DATE, "
             "INT_VAL %2, KEY_TYPE %2, MASTER_KEY %1(64), SECTION_KEY %1(64), SUB_KEY %1(64))")
             .arg(TextType(), NumberType()));
    Exec(QStringLiteral(
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, CHAR_VAL, INT_VAL) "
        "VALUES ('AMBRELLIS', 'RULE_VALUES', 'Tax', 1, 'x', 1)"));
  }

  // The queue table with its columns registered, as set-up leaves it, with or without the lock
  // indexes.
  void CreateQueueTable(bool lockIndexes) {
    Send(QStringLiteral(
             "CREATE TABLE [OWNER].NEEDS_FOLDERING (LOCKED_BY %1(32), TABLE_NAME %1(32), MACHINE_NAME "
             "%1(32), SID %2, PARENT %2, LIBRARY %2, PARENT_LIBRARY %2, RETRY_COUNT %2, STATUS %2, "
             "DOCSTATUS %2, LOCK_TIME DATE)")
             .arg(TextType(), NumberType()));
    Send(QStringLiteral(
        "CREATE INDEX NEEDS_FOLDERING_INDEX ON [OWNER].NEEDS_FOLDERING (SID, STATUS, LOCKED_BY)"));
    if (lockIndexes) AddLockIndexes();
    int key = 9000;
    for (const char* column : {"TABLE_NAME", "MACHINE_NAME", "LOCK_TIME"})
      Exec(QStringLiteral("INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME) VALUES (%1, "
                          "'NEEDS_FOLDERING', '%2')")
               .arg(QString::number(key++), QLatin1String(column)));
  }

  // `count` rows queued as the triggers queue them, SID 1 to `count` (`v` in `table`, an SQL
  // expression of the table name): unlocked, not yet tried, with an empty machine name when
  // `withMachine`.
  bool QueueRows(int count, const QString& table, bool withMachine) {
    const QString machineColumn = withMachine ? QStringLiteral(", MACHINE_NAME") : QString();
    const QString machine = withMachine ? QStringLiteral(", ") + EmptyText() : QString();
    return ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, "
                                              "LOCKED_BY, RETRY_COUNT%1) SELECT v, %2, 0, %3, 0%4 FROM n")
                                   .arg(machineColumn, table, EmptyText(), machine));
  }

  // The lock-order, retry-order and by-document indexes as the system's set-up makes them.
  void AddLockIndexes() {
    Send(QueueLockOrderIndexStatement());
    Send(QueueRetryOrderIndexStatement());
    Send(QueueDocumentIndexStatement());
  }

  QString Owner() const { return db ? db->Owner() : QString(); }

  // Turns the queue triggers of a set-up library off or on again, as an administrator loading rows
  // in bulk would: rows put in by SQL meanwhile queue nothing, and a bulk insert does not go through
  // a queue that grows with it.
  bool SetQueueTriggers(bool enabled) {
    const QString change = enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE");
    const QString form = Oracle() ? QStringLiteral("ALTER TABLE [OWNER].%1 %2 ALL TRIGGERS")
                                  : QStringLiteral("ALTER TABLE [OWNER].%1 %2 TRIGGER ALL");
    return Send(form.arg(QStringLiteral("PROFILE"), change)) &&
           Send(form.arg(QStringLiteral("FOLDER_ITEM"), change));
  }

  // What real use leaves beside each of the documents first + 1 to first + `count` that were put by
  // SQL into `folder`: two trustees (the library's user and a group), the records of the document's
  // making and of its edits by its author, and the platform's record of its add into the folder by
  // the library's user, which stands on the folder for good.
  bool AddFilingRows(int count, int first, int folder) {
    const QString user = QStringLiteral("(SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = '%1')")
                             .arg(db->Config().UserId);
    return ExecNumbered(count,
                        QStringLiteral("INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) "
                                       "SELECT %1 + v, %2, 255 FROM n UNION ALL SELECT %1 + v, "
                                       "(SELECT MIN(SYSTEM_ID) FROM DOCSADM.GROUPS), 63 FROM n")
                            .arg(QString::number(first), user)) &&
           ExecNumbered(count,
                        QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, "
                                       "START_DATE, REF_LIBRARY) SELECT %1 + v, %2, T.A, '2020-01-02', 0 "
                                       "FROM n, (SELECT 2 AS A UNION ALL SELECT 3 UNION ALL SELECT 3) T")
                            .arg(QString::number(first), user)) &&
           ExecNumbered(count,
                        QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, "
                                       "START_DATE, REF_LIBRARY) SELECT %1, %2, 46, '2020-01-02', 0 FROM n")
                            .arg(QString::number(folder), user));
  }

  // `count` documents added through the DM objects with random authors, types and matters (the
  // triggers of a set-up library queue them); false when the platform refused one.
  bool AddDocuments(int count, quint32 seed = 1) {
    return RunTool([count, seed](auto& o, auto& out, auto& err) {
      return dmsim::tool::RunAddDocuments(count, o, seed, out, err);
    });
  }

  QTemporaryDir dir;
  QString sessionPath;
  SettingsStore settings;
  std::unique_ptr<dmsim::Simulator> sim;
  std::shared_ptr<dmsim::LibraryDatabase> db;
  test::FakeUi ui;
  SharedState state;
  dm::DmLibraryPtr library;
  bool setUp = false;
  bool connected = false;
  QString toolOutput;

 protected:
  // Runs a command of the simulator's tool on this session; true when it ended well.
  template <typename Command>
  bool RunTool(Command command) {
    QTextStream out(&toolOutput);
    dmsim::tool::CommonOptions options;
    options.Session = sessionPath;
    options.Library = kLibrary;
    return command(options, out, out) == 0;
  }

 private:
  dmsim::Engine engine_;
};

}  // namespace amb::bench
