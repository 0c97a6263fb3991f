// A library whose file fails under the program or the simulator's command: a disk that fills, a file
// system that turns read-only, a file moved away, a lock another program keeps. The work ends at
// once with one line naming the file, the reason and what to do, and the next run files everything.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "DefaultStopSignals.h"
#include "OwnDisk.h"
#include "SessionCheck.h"
#include "platform/dmsim/SessionConfig.h"
#include "platform/dmsim/StatementRecording.h"

namespace {

using amb::dmsim::Engine;
using amb::test::OwnDisk;

const auto kEngineName = [](const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Oracle ? std::string("Oracle") : std::string("SqlServer");
};

const char* const kBeside[] = {"-wal", "-shm", "-journal"};

// Another program in a write transaction on the library's file, kept open until it is let go.
class LockKeeper {
 public:
  explicit LockKeeper(const QString& file) {
    if (sqlite3_open(file.toUtf8().constData(), &db_) != SQLITE_OK) return;
    held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~LockKeeper() { LetGo(); }
  LockKeeper(const LockKeeper&) = delete;
  LockKeeper& operator=(const LockKeeper&) = delete;
  bool Held() const { return held_; }
  void LetGo() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    held_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

enum class Fault { DiskFull, ReadOnly, FileGone, Locked };

// Hang guards on the time from a fault to the program's end, ten times what it takes: a fault met at
// once ends the work within a moment, the program's start and end included; a lock costs the one
// statement that waits the library's busy time (15 seconds). A second statement after the fault is
// counted below, not timed.
constexpr double kFaultSeconds = 30;
constexpr double kLockSeconds = 150;
// The statements that fail in the library at fault: the one that met it, and those already on their way
// in the step in hand. Statements sent after it would fail by the hundred.
constexpr int kFailedStatements = 3;

// The failed statements the run's last line on standard error counts; 0 when it names none.
int FailedStatements(const QString& standardError) {
  static const QRegularExpression count(QStringLiteral("(\\d+) failed statement\\(s\\)"));
  const QRegularExpressionMatch match = count.match(standardError);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

struct Ended {
  bool finished = false;
  int exitCode = -1;
  QString standardError;
  double seconds = 0;  // from the fault to the end
};

class LibraryFault : public ::testing::TestWithParam<Engine> {
 protected:
  QString Folder() const { return dir.path() + u'/' + QString::number(round); }
  QString Session() const { return Folder() + QStringLiteral("/library/session.ini"); }
  QString Temp() const { return Folder() + QStringLiteral("/temp"); }
  // The statements the library's engine was given by the program started while `recording` is set.
  QString Recording() const { return Folder() + QStringLiteral("/statements.rec"); }

  // A new folder of its own for the next case: settings, log, claims and session.
  void NewRound() {
    ++round;
    QDir().mkpath(Temp());
    QDir().mkpath(Folder() + QStringLiteral("/settings"));
    QSettings trel(Folder() + QStringLiteral("/settings/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), Folder() + QStringLiteral("/settings"));
    environment.insert(QStringLiteral("TEMP"), Temp());
    environment.insert(QStringLiteral("AMBRELLIS_CLAIM_DIR"), Folder() + QStringLiteral("/claims"));
    environment.insert(QStringLiteral("AMBRELLIS_MONITOR_CHANNEL"), Folder() + QStringLiteral("/monitor"));
    environment.insert(QStringLiteral("AMBRELLIS_DM"), Session());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("AMBRELLIS_DMSIM_RECORD"));
    if (recording) environment.insert(QStringLiteral("AMBRELLIS_DMSIM_RECORD"), Recording());
    return environment;
  }

  std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    amb::test::WithDefaultStopSignals(*process);
    process->setProcessEnvironment(Environment());
    process->setWorkingDirectory(Temp());
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted());
    return process;
  }

  // The end of a process; `since` is when the fault struck.
  Ended Finish(QProcess& process, const QElapsedTimer& since, int limitMs = 200000) {
    Ended ended;
    ended.finished = process.waitForFinished(limitMs);
    if (!ended.finished) {
      process.kill();
      process.waitForFinished();
    }
    ended.seconds = since.elapsed() / 1000.0;
    ended.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ended.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    return ended;
  }

  int Dmsim(const QStringList& arguments) {
    auto process = Start(QStringLiteral(DMSIM_TOOL), arguments);
    QElapsedTimer since;
    since.start();
    const Ended ended = Finish(*process, since);
    output += ended.standardError;
    return ended.finished ? ended.exitCode : -1;
  }

  Ended Program(const QStringList& arguments) {
    auto process = Start(QStringLiteral(AMBRELLIS_BINARY), arguments);
    QElapsedTimer since;
    since.start();
    return Finish(*process, since);
  }

  // The library of the test's engine, set up when asked, with `documents` queued.
  void PrepareLibrary(int documents, bool setUp = true) {
    const QString engine =
        GetParam() == Engine::Oracle ? QStringLiteral("oracle") : QStringLiteral("sqlserver");
    ASSERT_EQ(Dmsim({QStringLiteral("init"), Folder() + QStringLiteral("/library"),
                     QStringLiteral("--engine"), engine}),
              0)
        << output.toStdString();
    if (!setUp) return;
    ASSERT_EQ(Dmsim({QStringLiteral("setup")}), 0) << output.toStdString();
    ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QString::number(documents)}), 0)
        << output.toStdString();
  }

  QString LibraryFile() const {
    QString error;
    const auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    return config ? config->Libraries.front().File : QString();
  }

  // Moves the library's file (or `file`), and what SQLite keeps beside it, into `folder`; the
  // session follows unless `sessionFollows` is false (the file taken from under a run, or put back).
  void MoveLibrary(const QString& folder, bool sessionFollows = true, QString file = QString()) {
    QDir().mkpath(folder);
    if (file.isEmpty()) file = LibraryFile();
    const QString moved = folder + u'/' + QFileInfo(file).fileName();
    ASSERT_TRUE(QFile::rename(file, moved) || (QFile::copy(file, moved) && QFile::remove(file)))
        << file.toStdString();
    for (const char* beside : kBeside)
      if (QFile::exists(file + QLatin1String(beside))) {
        QFile::remove(moved + QLatin1String(beside));
        ASSERT_TRUE(QFile::rename(file + QLatin1String(beside), moved + QLatin1String(beside)) ||
                    (QFile::copy(file + QLatin1String(beside), moved + QLatin1String(beside)) &&
                     QFile::remove(file + QLatin1String(beside))));
      }
    if (!sessionFollows) return;
    QString error;
    auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    ASSERT_TRUE(config) << error.toStdString();
    config->Libraries.front().File = moved;
    ASSERT_TRUE(config->Save(&error)) << error.toStdString();
  }

  // Copies the library out of a file system that is read-only now into `folder`.
  void CopyLibrary(const QString& folder) {
    QDir().mkpath(folder);
    const QString file = LibraryFile();
    const QString copy = folder + u'/' + QFileInfo(file).fileName();
    ASSERT_TRUE(QFile::copy(file, copy));
    for (const char* beside : kBeside)
      if (QFile::exists(file + QLatin1String(beside))) {
        ASSERT_TRUE(QFile::copy(file + QLatin1String(beside), copy + QLatin1String(beside)));
      }
    QString error;
    auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    ASSERT_TRUE(config) << error.toStdString();
    config->Libraries.front().File = copy;
    ASSERT_TRUE(config->Save(&error)) << error.toStdString();
  }

  QString Queued() {
    output.clear();
    auto process =
        Start(QStringLiteral(DMSIM_TOOL),
              {QStringLiteral("sql"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")});
    process->waitForFinished();
    const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(u'\n');
    return lines.size() > 1 ? lines[1].trimmed() : QString();
  }

  // How many times the round's logs hold `words`, read while a run writes them.
  int LogCount(const char* words) const {
    int count = 0;
    for (const QString& name :
         QDir(Temp()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files)) {
      QFile log(Temp() + u'/' + name);
      if (log.open(QIODevice::ReadOnly)) count += log.readAll().count(words);
    }
    return count;
  }
  // The statements of its own the program sent after the first that failed, its own or a platform
  // object's, which met the fault (no other station contends here, so none fails before it); none when
  // no statement failed.
  std::optional<int> StatementsAfterTheFault() const {
    std::vector<amb::dmsim::LibraryDatabase::RunRecord> records;
    QString error;
    EXPECT_TRUE(amb::dmsim::ReadStatementRecording(Recording(), &records, &error)) << error.toStdString();
    std::optional<int> after;
    for (const auto& record : records) {
      if (after && record.Program) ++*after;
      if (!after && !record.Ok) after = 0;
    }
    return after;
  }
  // The lines of the round's log after the one that said the fault of `file` that begin the work of a
  // queue row other than the one in hand.
  QStringList DocumentsNamedAfterTheFault(const QString& file) const {
    // The lines a queue row's work begins with: its document begun, or found held elsewhere or gone.
    static const QRegularExpression named(
        QStringLiteral("(?:Processing document #|Document #)(\\d+)(?: in library| is locked by| no longer "
                       "exists| is no longer locked)"));
    static const QRegularExpression begun(QStringLiteral("Processing document #(\\d+)"));
    QStringList lines;
    for (const QString& name :
         QDir(Temp()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files)) {
      QFile log(Temp() + u'/' + name);
      if (!log.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(log.readAll());
      const qsizetype fault = text.indexOf(QStringLiteral(" - its file %1 ").arg(file));
      if (fault < 0) continue;
      QString inHand;
      for (const auto& match : begun.globalMatch(text.left(fault))) inHand = match.captured(1);
      for (const QString& line : text.mid(fault).split(u'\n'))
        if (const auto match = named.match(line); match.hasMatch() && match.captured(1) != inHand)
          lines << line;
    }
    return lines;
  }
  // Waits until `reached` holds, looking every `stepMs`; false when the process ended first or two
  // minutes went by.
  static bool WaitUntil(QProcess& process, const std::function<bool()>& reached, int stepMs = 20) {
    QDeadlineTimer deadline(120000);
    while (!reached()) {
      if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return false;
      QThread::msleep(stepMs);
    }
    return true;
  }
  // Waits until the run's log says it began `documents` documents (verbose logging).
  bool WaitForDocuments(QProcess& process, int documents) {
    return WaitUntil(process, [&] { return LogCount("Processing document #") >= documents; });
  }
  // How many runs of this round have claimed their station, by the round's log.
  int StationClaims() const { return LogCount("Claimed station "); }
  // Waits until the run has claimed its station: its next statement, releasing the station's
  // folder locks, then waits beside a kept lock for as long as the library's wait lasts (15 seconds).
  bool WaitForTheLockedWait(QProcess& process, int claimsBefore) {
    if (!WaitUntil(process, [&] { return StationClaims() > claimsBefore; })) return false;
    QThread::msleep(2000);
    return process.state() != QProcess::NotRunning;
  }
  // Waits while a command writes: its file's journal has grown by `bytes`.
  bool WaitForWrites(QProcess& process, qint64 bytes) {
    return WaitUntil(
        process, [&] { return QFileInfo(LibraryFile() + QStringLiteral("-wal")).size() >= bytes; }, 5);
  }

  static QString Sums(const QString& folder) {
    QStringList sums;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
      QFile file(entry.filePath());
      QCryptographicHash hash(QCryptographicHash::Md5);
      if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
      sums << QStringLiteral("%1 %2").arg(entry.fileName(),
                                          QString::fromLatin1(hash.result().toHex().left(8)));
    }
    return sums.join(QStringLiteral(", "));
  }

  // The one line that says the fault: its file, its reason and its next step; no other line names the
  // file.
  static void ExpectSaidOnce(const QString& standardError, const QString& file, const QStringList& words) {
    const QStringList lines = standardError.split(u'\n', Qt::SkipEmptyParts);
    QStringList naming;
    for (const QString& line : lines)
      if (line.contains(file)) naming << line;
    ASSERT_EQ(naming.size(), 1) << standardError.toStdString();
    for (const QString& word : words)
      EXPECT_TRUE(naming.front().contains(word)) << word.toStdString() << "\n" << standardError.toStdString();
  }

  // The machine mended: the next run files every document and the library is sound.
  void ExpectNextRunFilesAll() {
    const Ended next = Program({QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")});
    EXPECT_TRUE(next.finished);
    EXPECT_EQ(next.exitCode, 0) << next.standardError.toStdString();
    EXPECT_EQ(Queued(), QStringLiteral("0"));
    EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "");
  }

  // What a fault needs before the command starts: a disk of the library's own (filled, for a full
  // one), or another program's lock on its file.
  struct Stage {
    std::unique_ptr<OwnDisk> disk;
    std::unique_ptr<LockKeeper> keeper;
  };
  Stage SetTheStage(Fault fault) {
    Stage stage;
    if (fault != Fault::DiskFull && fault != Fault::ReadOnly) return stage;
    stage.disk = std::make_unique<OwnDisk>(Folder() + QStringLiteral("/disk"), fault == Fault::ReadOnly);
    if (!stage.disk->Mounted()) return stage;
    MoveLibrary(Folder() + QStringLiteral("/disk"));
    if (fault == Fault::DiskFull) stage.disk->FillLeaving(150 * 1024);
    return stage;
  }
  // The faults that strike while the command writes.
  bool Strike(Fault fault, Stage& stage) {
    if (fault == Fault::FileGone) MoveLibrary(Folder() + QStringLiteral("/moved"), false);
    return fault != Fault::ReadOnly || stage.disk->TurnReadOnly();
  }
  // The machine mended as its administrator would: the library moved to a disk with room, copied off
  // the read-only one, brought back where the session names it, or let go by the other program.
  void Mend(Fault fault, Stage& stage, const QString& file) {
    switch (fault) {
      case Fault::DiskFull:
        MoveLibrary(Folder() + QStringLiteral("/roomy"));
        break;
      case Fault::ReadOnly:
        CopyLibrary(Folder() + QStringLiteral("/roomy"));
        break;
      case Fault::FileGone:
        MoveLibrary(QFileInfo(file).absolutePath(), false,
                    Folder() + QStringLiteral("/moved/") + QFileInfo(file).fileName());
        break;
      case Fault::Locked:
        stage.keeper->LetGo();
        break;
    }
    stage.disk.reset();
  }

  static void Report(const char* what, const Ended& ended, const QString& files) {
    std::printf("[%s] exit %d after %.1f s; standard error:\n%s[files] %s\n", what, ended.exitCode,
                ended.seconds, qPrintable(ended.standardError), qPrintable(files));
  }

  QTemporaryDir dir;
  bool recording = false;
  int round = 0;
  QString output;
};

// Skips a case whose disk cannot be mounted here.
#define MOUNTED_OR_SKIP(stage)                                               \
  if ((stage).disk && !(stage).disk->Mounted()) {                            \
    std::printf("skipped: no file system of its own can be mounted here\n"); \
    continue;                                                                \
  }

TEST_P(LibraryFault, ARunEndsAtTheFaultWithOneLineAndTheNextRunFilesAll) {
  const struct {
    const char* name;
    Fault fault;
    QStringList words;  // of the line, beside the file
    double seconds;     // from the fault to the end, at most
  } cases[] = {
      {"the disk fills",
       Fault::DiskFull,
       {QStringLiteral("is on a full disk"), QStringLiteral("No space left on device"),
        QStringLiteral("free room on that disk")},
       kFaultSeconds},
      {"the file system turns read-only",
       Fault::ReadOnly,
       {QStringLiteral("has become read-only"), QStringLiteral("Read-only file system"),
        QStringLiteral("writable again")},
       kFaultSeconds},
      {"the file is moved away",
       Fault::FileGone,
       {QStringLiteral("cannot be reached"), QStringLiteral("No such file or directory"),
        QStringLiteral("bring the file")},
       kFaultSeconds},
      {"another program keeps it locked",
       Fault::Locked,
       {QStringLiteral("locked by another program"), QStringLiteral("database is locked"),
        QStringLiteral("end that program")},
       kLockSeconds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewRound();
    PrepareLibrary(300);
    Stage stage = SetTheStage(c.fault);
    MOUNTED_OR_SKIP(stage);
    const QString file = LibraryFile();
    const QString folder = QFileInfo(file).absolutePath();
    const QString before = Sums(folder);
    if (c.fault == Fault::Locked) {
      stage.keeper = std::make_unique<LockKeeper>(file);
      ASSERT_TRUE(stage.keeper->Held());
    }

    recording = true;
    auto run = Start(QStringLiteral(AMBRELLIS_BINARY),
                     {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/V")});
    recording = false;
    QElapsedTimer since;
    since.start();
    if (c.fault == Fault::ReadOnly || c.fault == Fault::FileGone) {
      ASSERT_TRUE(WaitForDocuments(*run, 20));
      since.start();
      ASSERT_TRUE(Strike(c.fault, stage));
    }
    const Ended ended = Finish(*run, since);
    Report(c.name, ended, before + QStringLiteral(" -> ") + Sums(folder));
    ASSERT_TRUE(ended.finished);
    EXPECT_EQ(ended.exitCode, 3);
    // The fault ends the run: no further statement goes to the library, no further document is begun,
    // none waits for its lock again.
    const std::optional<int> sentAfter = StatementsAfterTheFault();
    ASSERT_TRUE(sentAfter) << "no statement met the fault";
    const QStringList named = DocumentsNamedAfterTheFault(file);
    std::printf("[after the fault] %d statement(s) sent, %d row(s) begun\n", *sentAfter,
                static_cast<int>(named.size()));
    EXPECT_EQ(*sentAfter, 0) << ended.standardError.toStdString();
    EXPECT_TRUE(named.isEmpty()) << named.join(u'\n').toStdString();
    EXPECT_LT(ended.seconds, c.seconds) << ended.standardError.toStdString();
    EXPECT_LE(FailedStatements(ended.standardError), kFailedStatements) << ended.standardError.toStdString();
    ExpectSaidOnce(ended.standardError, file, c.words);
    EXPECT_TRUE(ended.standardError.contains(QStringLiteral("its documents stay queued")));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));

    Mend(c.fault, stage, file);
    EXPECT_NE(Queued(), QStringLiteral("0"));
    ExpectNextRunFilesAll();
  }
}

// The simulator's commands meet the same faults and say them the same way, once, and end.
TEST_P(LibraryFault, ADmsimCommandEndsAtTheFaultWithOneLine) {
  const struct {
    const char* name;
    Fault fault;
    QStringList command;
    QStringList words;
  } cases[] = {
      {"add-documents on a disk that fills",
       Fault::DiskFull,
       {QStringLiteral("add-documents"), QStringLiteral("2000")},
       {QStringLiteral("is on a full disk"), QStringLiteral("document(s) added"),
        QStringLiteral("free room on that disk")}},
      {"add-documents as the file system turns read-only",
       Fault::ReadOnly,
       {QStringLiteral("add-documents"), QStringLiteral("3000")},
       {QStringLiteral("has become read-only"), QStringLiteral("Read-only file system"),
        QStringLiteral("writable again")}},
      {"add-documents as the file is moved away",
       Fault::FileGone,
       {QStringLiteral("add-documents"), QStringLiteral("3000")},
       {QStringLiteral("cannot be reached"), QStringLiteral("No such file or directory"),
        QStringLiteral("bring the file")}},
      {"setup beside a program that keeps the file locked",
       Fault::Locked,
       {QStringLiteral("setup")},
       {QStringLiteral("locked by another program"), QStringLiteral("the set-up did not finish"),
        QStringLiteral("end that program")}},
      {"add-documents beside a program that keeps the file locked",
       Fault::Locked,
       {QStringLiteral("add-documents"), QStringLiteral("5")},
       {QStringLiteral("locked by another program"), QStringLiteral("0 of 5 document(s) added"),
        QStringLiteral("end that program")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewRound();
    const bool setUp = c.command.front() != QLatin1String("setup");
    PrepareLibrary(5, setUp);
    Stage stage = SetTheStage(c.fault);
    MOUNTED_OR_SKIP(stage);
    const QString file = LibraryFile();
    const QString folder = QFileInfo(file).absolutePath();
    if (c.fault == Fault::Locked) {
      stage.keeper = std::make_unique<LockKeeper>(file);
      ASSERT_TRUE(stage.keeper->Held());
    }
    auto command = Start(QStringLiteral(DMSIM_TOOL), c.command);
    QElapsedTimer since;
    since.start();
    if (c.fault == Fault::ReadOnly || c.fault == Fault::FileGone) {
      ASSERT_TRUE(WaitForWrites(*command, 64 * 1024));
      since.start();
      ASSERT_TRUE(Strike(c.fault, stage));
    }
    const Ended ended = Finish(*command, since);
    Report(c.name, ended, Sums(folder));
    ASSERT_TRUE(ended.finished);
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_LT(ended.seconds, c.fault == Fault::Locked ? kLockSeconds : kFaultSeconds);
    ExpectSaidOnce(ended.standardError, file, c.words);

    Mend(c.fault, stage, file);
    if (!setUp) {
      ASSERT_EQ(Dmsim({QStringLiteral("setup")}), 0) << output.toStdString();
    }
    ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QStringLiteral("5")}), 0) << output.toStdString();
    ExpectNextRunFilesAll();
  }
}

// A stop while a statement waits for a library another program keeps locked ends the program
// within a moment, and says where it was waiting.
TEST_P(LibraryFault, AStopEndsTheWaitForALockedLibrary) {
  NewRound();
  PrepareLibrary(20);
  const QString file = LibraryFile();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    LockKeeper keeper(file);
    ASSERT_TRUE(keeper.Held());
    const int claims = StationClaims();
    auto run = Start(QStringLiteral(AMBRELLIS_BINARY),
                     {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/V")});
    ASSERT_TRUE(WaitForTheLockedWait(*run, claims));
    ::kill(static_cast<pid_t>(run->processId()), signal);
    QElapsedTimer since;
    since.start();
    const Ended ended = Finish(*run, since);
    Report("a stop while waiting", ended, Sums(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(ended.finished);
    EXPECT_EQ(ended.exitCode, 3);
    // A hang guard, ten times the wait's moment.
    EXPECT_LT(ended.seconds, 10);
    EXPECT_TRUE(ended.standardError.contains(
        QStringLiteral("waited for the lock on library MAINLIB (its file %1)").arg(file)))
        << ended.standardError.toStdString();
    EXPECT_FALSE(ended.standardError.contains(QStringLiteral("locked by another program")));
  }
  ExpectNextRunFilesAll();
}

INSTANTIATE_TEST_SUITE_P(Engines, LibraryFault, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         kEngineName);

}  // namespace
