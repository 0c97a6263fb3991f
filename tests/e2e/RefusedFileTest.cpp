// Files in the place of a library or of a session that the program and the dmsim command must refuse
// at once (a named pipe, a device, a link that leads nowhere, a file cut short, a library on a
// read-only mount), each said once with its reason and left as it was.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSystemSemaphore>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <utility>

#include "DefaultStopSignals.h"
#include "DeviceNode.h"
#include "ReadAsUser.h"
#include "SessionCheck.h"
#include "SocketFile.h"
#include "common/MachineName.h"
#include "files/UserFile.h"
#include "platform/dmsim/Simulator.h"
#include "platform/monitor/MonitorBlock.h"

namespace {

using amb::dmsim::Engine;

enum class Kind {
  NamedPipe,
  NullDevice,
  ZeroDevice,
  LinkToDevice,
  Folder,
  Socket,
  LinkLoop,
  LinkToNothing,
  Unreadable,
  CutShort,
  ReadOnlyMount
};
enum class Place { Library, Session };

struct Ended {
  bool finished = false;
  int exitCode = -1;
  QString standardError;
  QString standardOutput;
  qint64 afterStopMs = -1;  // from the stop signal to the end, when one was sent
};

// A regular file at `path` holding what `original` holds (nothing where it is not there), which its
// owner alone may change.
bool CopyOf(const QString& original, const QString& path) {
  QByteArray bytes;
  QFile from(original);
  if (from.open(QIODevice::ReadOnly)) bytes = from.readAll();
  QFile to(path);
  if (!to.open(QIODevice::WriteOnly) || to.write(bytes) != bytes.size()) return false;
  to.close();
  return ::chmod(QFile::encodeName(path).constData(), 0644) == 0;
}

QByteArray Checksum(const QString& path) {
  QFileInfo info(path);
  if (!info.isFile()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

class RefusedFile : public ::testing::TestWithParam<Engine> {
 protected:
  RefusedFile() {
    QDir().mkpath(Settings());
    QSettings trel(Settings() + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
    QDir().mkpath(Odd());
    // The machine registry and the exclude list the program reads at every start and every Go.
    QDir().mkpath(QFileInfo(Registry()).absolutePath());
    QSettings registry(Registry(), QSettings::IniFormat);
    registry.setValue(QStringLiteral("HKEY_LOCAL_MACHINE/Software/Hummingbird/PowerDOCS/CurrentVersion"),
                      QStringLiteral("5.3.1"));
    QDir().mkpath(Work());
    QFile list(Work() + QStringLiteral("/EXCLUDELIST.TXT"));
    if (list.open(QIODevice::WriteOnly)) list.write("ABSTRACT\r\n");
  }
  ~RefusedFile() override {
    if (mounted) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), Mount()});
    UnmountFiles();
  }

  void TearDown() override { EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), ""); }

  QString Settings() const { return dir.path() + QStringLiteral("/settings"); }
  QString Session() const { return dir.path() + QStringLiteral("/library/session.ini"); }
  QString Library() const { return dir.path() + QStringLiteral("/library/MAINLIB.sqlite"); }
  QString Odd() const { return dir.path() + QStringLiteral("/odd"); }
  QString Mount() const { return dir.path() + QStringLiteral("/mounted"); }
  QString Registry() const { return dir.path() + QStringLiteral("/machine/registry.ini"); }
  QString Work() const { return dir.path() + QStringLiteral("/work"); }

  // Runs a program with `session` named as the platform's to its end, or kills it when it hangs.
  // With `stop`, a SIGTERM is sent a moment after the start, unless it ended before. `asNobody` runs
  // it as the user nobody.
  Ended Run(const QString& program, const QStringList& arguments, const QString& session, bool stop = false,
            bool asNobody = false) {
    QProcess process;
    process.setWorkingDirectory(Work());
    amb::test::WithDefaultStopSignals(process);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), Settings());
    environment.insert(QStringLiteral("TEMP"), dir.path());
    environment.insert(QStringLiteral("AMBRELLIS_CLAIM_DIR"), dir.path() + QStringLiteral("/claims"));
    environment.insert(QStringLiteral("AMBRELLIS_MONITOR_CHANNEL"), dir.path() + QStringLiteral("/monitor"));
    environment.insert(QStringLiteral("AMBRELLIS_DM"), session);
    environment.insert(QStringLiteral("AMBRELLIS_MACHINE_REGISTRY"), Registry());
    for (const QString& name : extraEnvironment.keys())
      environment.insert(name, extraEnvironment.value(name));
    process.setProcessEnvironment(environment);
    if (asNobody)
      process.start(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), program} +
                        arguments);
    else
      process.start(program, arguments);
    QElapsedTimer sinceStop;
    if (stop && !process.waitForFinished(300)) {
      ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
      sinceStop.start();
    }
    Ended ended;
    // A hang guard: a refusal ends at once, and a file that blocks its reader hangs for good.
    ended.finished = process.state() == QProcess::NotRunning || process.waitForFinished(30000);
    if (sinceStop.isValid()) ended.afterStopMs = sinceStop.elapsed();
    if (!ended.finished) {
      process.kill();
      process.waitForFinished();
    }
    ended.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ended.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    ended.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    return ended;
  }
  Ended Dmsim(const QStringList& arguments, const QString& session = {}) {
    return Run(QStringLiteral(DMSIM_TOOL), arguments, session);
  }

  // A library of the test's engine, set up, with documents queued.
  void PrepareLibrary() {
    const QString engine =
        GetParam() == Engine::Oracle ? QStringLiteral("oracle") : QStringLiteral("sqlserver");
    for (const QStringList& command :
         {QStringList{QStringLiteral("init"), dir.path() + QStringLiteral("/library"),
                      QStringLiteral("--engine"), engine},
          QStringList{QStringLiteral("setup"), QStringLiteral("--session"), Session()},
          QStringList{QStringLiteral("add-documents"), QStringLiteral("3"), QStringLiteral("--session"),
                      Session()}}) {
      const Ended made = Dmsim(command);
      ASSERT_EQ(made.exitCode, 0) << made.standardError.toStdString();
    }
  }

  // A copy of the session whose library is `file`, written as `path`.
  void WriteSessionNaming(const QString& file, const QString& path) {
    QString error;
    auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    ASSERT_TRUE(config) << error.toStdString();
    config->Libraries.front().File = file;
    config->Path = path;
    ASSERT_TRUE(config->Save(&error)) << error.toStdString();
  }

  // A file system of its own, mounted read-only once `fill` has written into it; false where the
  // machine does not let the test mount one.
  bool MountReadOnly(const std::function<void()>& fill) {
    QDir().mkpath(Mount());
    mounted = QProcess::execute(QStringLiteral("mount"),
                                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                 QStringLiteral("size=8m"), QStringLiteral("tmpfs"), Mount()}) == 0;
    if (!mounted) return false;
    fill();
    return QProcess::execute(QStringLiteral("mount"),
                             {QStringLiteral("-o"), QStringLiteral("remount,ro"), Mount()}) == 0;
  }

  // The file at `path` seen read-only where it is, as on a file system mounted read-only; false
  // where the machine does not let the test mount.
  bool BindFileReadOnly(const QString& path) {
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), path, path}) != 0) return false;
    fileMounts << path;
    return QProcess::execute(QStringLiteral("mount"),
                             {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), path}) == 0;
  }
  void UnmountFiles() {
    for (const QString& path : std::exchange(fileMounts, {}))
      QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path});
  }

  // Whether the test can run the program as the user nobody: only the superuser can, where nobody
  // may reach the build.
  bool CanRunAsNobody() {
    return ::geteuid() == 0 &&
           Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("--help")}, {}, false, true).exitCode == 0;
  }

  // Everything the test made becomes the user nobody's, for a run as that user.
  void GiveToNobody() {
    QProcess::execute(QStringLiteral("chown"),
                      {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), dir.path()});
  }

  // The odd file of `kind` for `place`, its path; empty when it cannot be made here.
  QString MakeOddFile(Kind kind, Place place) {
    const QString original = place == Place::Library ? Library() : Session();
    const QString suffix = place == Place::Library ? QStringLiteral(".sqlite") : QStringLiteral(".ini");
    switch (kind) {
      case Kind::NamedPipe: {
        const QString path = Odd() + QStringLiteral("/pipe") + suffix;
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
      }
      case Kind::NullDevice: {
        const QString path = Odd() + QStringLiteral("/null") + suffix;
        return amb::test::MakeDeviceNode(path, amb::test::Device::Null) ? path : QString();
      }
      case Kind::ZeroDevice: {
        const QString path = Odd() + QStringLiteral("/zero") + suffix;
        return amb::test::MakeDeviceNode(path, amb::test::Device::Zero) ? path : QString();
      }
      case Kind::LinkToDevice: {
        const QString path = Odd() + QStringLiteral("/device") + suffix;
        return amb::test::MakeLinkToDeviceNode(path, Odd() + QStringLiteral("/node") + suffix) ? path
                                                                                               : QString();
      }
      case Kind::Folder: {
        const QString path = Odd() + QStringLiteral("/folder") + suffix;
        return QDir().mkdir(path) ? path : QString();
      }
      case Kind::Socket: {
        const QString path = Odd() + QStringLiteral("/socket") + suffix;
        return amb::test::MakeSocket(path) ? path : QString();
      }
      case Kind::LinkLoop: {
        const QString path = Odd() + QStringLiteral("/loop") + suffix;
        return QFile::link(path, path) ? path : QString();
      }
      case Kind::LinkToNothing: {
        const QString path = Odd() + QStringLiteral("/link") + suffix;
        return QFile::link(Odd() + QStringLiteral("/gone") + suffix, path) ? path : QString();
      }
      case Kind::Unreadable: {
        // The user nobody runs the commands, and may read none of it.
        const QString path = Odd() + QStringLiteral("/unreadable") + suffix;
        GiveToNobody();
        return CopyOf(original, path) && QFile::setPermissions(path, {}) ? path : QString();
      }
      case Kind::CutShort: {
        const QString path = Odd() + QStringLiteral("/cut") + suffix;
        if (!QFile::copy(original, path)) return {};
        QFile cut(path);
        return cut.resize(cut.size() / 2) ? path : QString();
      }
      case Kind::ReadOnlyMount: {
        const QString path = Mount() + u'/' + QFileInfo(original).fileName();
        const bool made = MountReadOnly([&] {
          if (place == Place::Library)
            QFile::copy(original, path);
          else
            WriteSessionNaming(Library(), path);
        });
        return made ? path : QString();
      }
    }
    return {};
  }

  QTemporaryDir dir;
  bool mounted = false;
  QStringList fileMounts;
  QProcessEnvironment extraEnvironment;  // for every run, besides the test's own
};

// Each odd file as the library and as the session, through the program's unattended run and through
// a dmsim command that writes and one that reads: the end comes at once with one line on standard
// error that names the file, the reason and the next step, and a stop signal sent meanwhile ends it; the file
// keeps every byte and nothing is made beside it. A library on a read-only mount is a good library that
// cannot be written: the commands that read take it where it lies. A session there is only read, and serves.
TEST_P(RefusedFile, EachOddFileIsSaidOnceWithItsReasonAndLeftAsItWas) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary());
  const QString libraryStep = QStringLiteral("File= under [Library.MAINLIB] of ");
  const QString sessionStep = QStringLiteral("name its session.ini in AMBRELLIS_DM");
  const QString device = QStringLiteral("it is a character device, not a regular file");
  const struct {
    const char* name;
    Kind kind;
    Place place;
    QString reason;  // none: the file serves
    QString step;
    bool readable;  // the commands that only read take it
  } cases[] = {
      {"library a named pipe", Kind::NamedPipe, Place::Library,
       QStringLiteral("it is a named pipe (FIFO), not a regular file"), libraryStep, false},
      {"library a null device", Kind::NullDevice, Place::Library, device, libraryStep, false},
      {"library a zero device", Kind::ZeroDevice, Place::Library, device, libraryStep, false},
      {"library a link to nothing", Kind::LinkToNothing, Place::Library,
       QStringLiteral("it is a link to %1/gone.sqlite, which cannot be reached (%2)")
           .arg(Odd(), QString::fromLocal8Bit(std::strerror(ENOENT))),
       libraryStep, false},
      {"library a link to a device", Kind::LinkToDevice, Place::Library, device, libraryStep, false},
      {"library a folder", Kind::Folder, Place::Library, QString::fromLocal8Bit(std::strerror(EISDIR)),
       libraryStep, false},
      {"library a socket", Kind::Socket, Place::Library, QStringLiteral("it is a socket, not a regular file"),
       libraryStep, false},
      {"library a link loop", Kind::LinkLoop, Place::Library,
       QStringLiteral("it is a link to %1/loop.sqlite, which cannot be reached (%2)")
           .arg(Odd(), QString::fromLocal8Bit(std::strerror(ELOOP))),
       libraryStep, false},
      {"library unreadable", Kind::Unreadable, Place::Library, QString::fromLocal8Bit(std::strerror(EACCES)),
       QStringLiteral("let the user who runs this read and write it"), false},
      {"library cut short", Kind::CutShort, Place::Library,
       QStringLiteral("the file is cut short: it holds "), QStringLiteral("restore it from a copy"), false},
      {"library on a read-only mount", Kind::ReadOnlyMount, Place::Library,
       QStringLiteral("is read-only: it lies on a file system mounted read-only"),
       QStringLiteral("mount it read-write"), true},
      {"session a named pipe", Kind::NamedPipe, Place::Session,
       QStringLiteral("it is a named pipe (FIFO), not a regular file"), sessionStep, false},
      {"session a null device", Kind::NullDevice, Place::Session, device, sessionStep, false},
      {"session a zero device", Kind::ZeroDevice, Place::Session, device, sessionStep, false},
      {"session a link to nothing", Kind::LinkToNothing, Place::Session,
       QStringLiteral("it is a link to %1/gone.ini, which cannot be reached (%2)")
           .arg(Odd(), QString::fromLocal8Bit(std::strerror(ENOENT))),
       sessionStep, false},
      {"session a link to a device", Kind::LinkToDevice, Place::Session, device, sessionStep, false},
      {"session a folder", Kind::Folder, Place::Session, QString::fromLocal8Bit(std::strerror(EISDIR)),
       sessionStep, false},
      {"session a socket", Kind::Socket, Place::Session, QStringLiteral("it is a socket, not a regular file"),
       sessionStep, false},
      {"session a link loop", Kind::LinkLoop, Place::Session,
       QStringLiteral("it is a link to %1/loop.ini, which cannot be reached (%2)")
           .arg(Odd(), QString::fromLocal8Bit(std::strerror(ELOOP))),
       sessionStep, false},
      {"session unreadable", Kind::Unreadable, Place::Session, QString::fromLocal8Bit(std::strerror(EACCES)),
       sessionStep, false},
      {"session cut short", Kind::CutShort, Place::Session,
       QStringLiteral("has no line Libraries= under [Session]"), sessionStep, false},
      {"session on a read-only mount", Kind::ReadOnlyMount, Place::Session, {}, {}, true},
  };
  const bool nobodyRuns = CanRunAsNobody();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool asNobody = c.kind == Kind::Unreadable;
    if (asNobody && !nobodyRuns) {
      std::printf("skipped \"%s\": no run as the user nobody here\n", c.name);
      continue;
    }
    const QString file = MakeOddFile(c.kind, c.place);
    if (file.isEmpty()) {
      std::printf("skipped \"%s\": it cannot be made here\n", c.name);
      continue;
    }
    QString session = file;
    if (c.place == Place::Library) {
      session = Odd() + QStringLiteral("/session-%1.ini").arg(static_cast<int>(c.kind));
      ASSERT_NO_FATAL_FAILURE(WriteSessionNaming(file, session));
    }
    const QByteArray before = Checksum(file);
    const struct {
      const char* through;
      QString program;
      QStringList arguments;
      bool reads;
    } ways[] = {
        {"/G /X", QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}, false},
        {"dmsim setup",
         QStringLiteral(DMSIM_TOOL),
         {QStringLiteral("setup"), QStringLiteral("--session"), session},
         false},
        {"dmsim tree",
         QStringLiteral(DMSIM_TOOL),
         {QStringLiteral("tree"), QStringLiteral("--session"), session},
         true},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(way.through);
      // A session that serves is run by the program; the dmsim commands need no second round.
      if (c.reason.isEmpty() && way.program != QStringLiteral(AMBRELLIS_BINARY)) continue;
      // A stop signal sent while it runs ends it all the same.
      ASSERT_TRUE(Run(way.program, way.arguments, session, true, asNobody).finished) << "it hangs, stopped";
      const Ended ended = Run(way.program, way.arguments, session, false, asNobody);
      ASSERT_TRUE(ended.finished) << "it hangs";
      if (c.reason.isEmpty() || (c.readable && way.reads)) {
        EXPECT_EQ(ended.exitCode, 0) << ended.standardError.toStdString();
        continue;
      }
      EXPECT_EQ(ended.exitCode, 1) << ended.standardError.toStdString();
      const QStringList lines = ended.standardError.split(u'\n').filter(file);
      ASSERT_EQ(lines.size(), 1) << ended.standardError.toStdString();
      for (const QString& text : {c.reason, c.step})
        EXPECT_TRUE(lines.first().contains(text)) << text.toStdString() << "\n"
                                                  << lines.first().toStdString();
    }
    EXPECT_EQ(Checksum(file), before);
    for (const char* beside : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(QFileInfo::exists(file + QLatin1String(beside))) << beside;
    if (c.kind == Kind::NamedPipe) {
      struct stat facts {};
      EXPECT_TRUE(::lstat(QFile::encodeName(file).constData(), &facts) == 0 && S_ISFIFO(facts.st_mode));
    }
    if (mounted) {
      QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), Mount()});
      mounted = false;
    }
  }

  // The next run on a healthy machine files every document.
  const Ended healthy =
      Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}, Session());
  ASSERT_TRUE(healthy.finished);
  EXPECT_EQ(healthy.exitCode, 0) << healthy.standardError.toStdString();
  const Ended queue =
      Dmsim({QStringLiteral("sql"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"),
             QStringLiteral("--session"), Session()});
  EXPECT_TRUE(queue.standardOutput.contains(QStringLiteral("\n0\n"))) << queue.standardOutput.toStdString();
  const Ended check = Dmsim({QStringLiteral("check"), QStringLiteral("--session"), Session()});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput.toStdString() << check.standardError.toStdString();
}

// What stands at a path, to be compared before and after: its kind, where a link leads, and the
// checksum of a regular file.
QByteArray Facts(const QString& path) {
  struct stat facts {};
  if (::lstat(QFile::encodeName(path).constData(), &facts) != 0) return "nothing";
  QByteArray said = QByteArray::number(facts.st_mode & S_IFMT) + ' ' + QByteArray::number(facts.st_rdev);
  if (S_ISLNK(facts.st_mode)) said += " -> " + QFile::encodeName(QFile::symLinkTarget(path));
  if (S_ISREG(facts.st_mode)) said += ' ' + Checksum(path);
  if (S_ISDIR(facts.st_mode))
    said += ' ' + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',').toUtf8();
  return said;
}

// The names in a folder, with the facts of each.
QByteArray FolderFacts(const QString& folder) {
  QByteArray said;
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
    said += name.toUtf8() + ": " + Facts(folder + u'/' + name) + '\n';
  return said;
}

// The files the program reads, replaces or locks beside the library and the session, each in every
// odd kind: an unattended start ends by itself, with one line naming the file, the reason and what to
// do, and the file and its folder keep what they held. A stop signal sent while it runs ends it all
// the same (a named pipe opened to be read would keep it waiting for good, deaf to the stop). A file
// that can be read but not replaced or removed (another user's in a folder only owners clear, one on a
// read-only mount) serves where it is only read, and is said where it would be replaced or cleared.
TEST_P(RefusedFile, EachOddFileBesideTheLibraryIsSaidAndLeftAsItWas) {
  if (GetParam() == Engine::Oracle)
    GTEST_SKIP() << "the files beside a library are the same for both engines";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary());
  // A run on a healthy machine makes the station's claim, whose name the odd claim takes.
  const Ended healthy =
      Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}, Session());
  ASSERT_EQ(healthy.exitCode, 0) << healthy.standardError.toStdString();
  const QString claims = dir.path() + QStringLiteral("/claims");
  const QStringList claimNames = QDir(claims).entryList({QStringLiteral("ambrellis-station-*.claim")});
  ASSERT_EQ(claimNames.size(), 1);
  QString machine = amb::GetMachineName().trimmed().toLower();
  machine.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
  const QString product = Settings() + QStringLiteral("/Ambrellis Ruruvidodav For OpenText eDOCS.ini");
  const QString list = Work() + QStringLiteral("/EXCLUDELIST.TXT");
  const QString cannotSave = QStringLiteral("Warning: The settings cannot be saved to %1 (").arg(product);
  const struct {
    const char* name;
    QString path;
    int exitCode;  // as the README's table has it
    QString said;  // the start of the line that names it
    // Where it can be read but not replaced or removed: the exit code and the line (none: it serves;
    // a run that changes none of TREL.ini's settings does not save it).
    int lastingExitCode;
    QString lastingSaid;
  } files[] = {
      {"settings file", product, 1,
       QStringLiteral("Error: The settings file %1 cannot be used (").arg(product), 0, cannotSave},
      {"TREL.ini",
       Settings() + QStringLiteral("/TREL.ini"),
       1,
       QStringLiteral("Error: The settings file %1/TREL.ini cannot be used (").arg(Settings()),
       0,
       {}},
      {"settings lock", product + QStringLiteral(".lock"), 0,
       QStringLiteral("Warning: The settings cannot be saved to %1 (its lock file %1.lock ").arg(product), 0,
       QStringLiteral("Warning: The settings cannot be saved to %1 (its lock file %1.lock ").arg(product)},
      {"instance lock", Settings() + QStringLiteral("/ambrellis-%1.lock").arg(machine), 1,
       Settings() + QStringLiteral("/ambrellis-%1.lock ").arg(machine), 1,
       Settings() + QStringLiteral("/ambrellis-%1.lock ").arg(machine)},
      {"station claim", claims + u'/' + claimNames.first(), 1, claims + u'/' + claimNames.first(), 1,
       claims + u'/' + claimNames.first()},
      {"machine registry",
       Registry(),
       1,
       QStringLiteral("Error: The machine registry file %1 cannot be used (").arg(Registry()),
       0,
       {}},
      {"exclude list",
       list,
       3,
       QStringLiteral("Warning: The run ended with work left undone - no document filed: the exclude list "
                      "%1 cannot be read (")
           .arg(list),
       0,
       {}},
  };
  const QString anyStep = QStringLiteral("(Remove|remove|Rename|rename)");
  const QString readStep = QStringLiteral("(Let this user|let this user|Remove|remove)");
  enum class As { Root, Nobody };
  const struct {
    const char* name;
    std::function<bool(const QString& path, const QString& aside)> make;
    QString reason;  // a pattern: each file says it in its own words
    QString step;    // a pattern of what to do
    As as = As::Root;
    bool lasting = false;  // a regular file that can be read, not replaced or removed
  } kinds[] = {
      {"a named pipe",
       [](const QString& p, const QString&) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
       QStringLiteral("named pipe \\(FIFO\\)"), anyStep},
      {"a device", [](const QString& p, const QString&) { return amb::test::MakeDeviceNode(p); },
       QStringLiteral("character device"), anyStep},
      {"a link to a device",
       [this](const QString& p, const QString&) {
         return amb::test::MakeLinkToDeviceNode(p, Odd() + QStringLiteral("/node"));
       },
       QStringLiteral("character device|link"), anyStep},
      {"a folder", [](const QString& p, const QString&) { return QDir().mkdir(p); },
       QStringLiteral("folder|directory"), anyStep},
      {"a socket", [](const QString& p, const QString&) { return amb::test::MakeSocket(p); },
       QStringLiteral("socket"), anyStep},
      {"a link loop", [](const QString& p, const QString&) { return QFile::link(p, p); },
       QStringLiteral("link"), anyStep},
      {"a link to nothing",
       [this](const QString& p, const QString&) { return QFile::link(Odd() + QStringLiteral("/gone"), p); },
       QStringLiteral("link"), anyStep},
      {"unreadable",
       [](const QString& p, const QString& aside) {
         return CopyOf(aside, p) && QFile::setPermissions(p, {});
       },
       QStringLiteral("Permission denied|cannot read|may not"), readStep, As::Nobody},
      {"unremovable",
       [](const QString& p, const QString& aside) {
         // Root's file in root's folder that everybody may write in and only owners clear.
         const QByteArray folder = QFile::encodeName(QFileInfo(p).absolutePath());
         return CopyOf(aside, p) && ::chown(folder.constData(), 0, 0) == 0 &&
                ::chmod(folder.constData(), S_ISVTX | 0777) == 0;
       },
       QStringLiteral("Permission denied|cannot be removed|read-only|may not"), readStep, As::Nobody, true},
      {"on a read-only mount",
       [this](const QString& p, const QString& aside) { return CopyOf(aside, p) && BindFileReadOnly(p); },
       QStringLiteral("Read-only file system|read-only|cannot be removed"),
       QStringLiteral("(Remove|remove|read-write|writable)"), As::Root, true},
  };
  const bool nobodyRuns = CanRunAsNobody();
  for (const auto& file : files) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(file.name) + " as " + kind.name);
      if (kind.as == As::Nobody && !nobodyRuns) {
        std::printf("skipped \"%s as %s\": no run as the user nobody here\n", file.name, kind.name);
        continue;
      }
      const QString aside = file.path + QStringLiteral(".aside");
      QFile::remove(aside);
      const bool wasThere = QFileInfo::exists(file.path);
      if (wasThere) {
        ASSERT_TRUE(QFile::rename(file.path, aside));
      }
      const QString folder = QFileInfo(file.path).absolutePath();
      const QFile::Permissions folderMode = QFileInfo(folder).permissions();
      if (kind.as == As::Nobody) GiveToNobody();
      if (!kind.make(file.path, aside)) {
        std::printf("skipped \"%s as %s\": it cannot be made here\n", file.name, kind.name);
        UnmountFiles();
        QFile::remove(file.path);
        if (wasThere) QFile::rename(aside, file.path);
        continue;
      }
      // A save takes its lock only where there is something to save: a copy that finds no settings
      // file stores what it showed.
      const bool lockOfSave = file.path.endsWith(QStringLiteral(".ini.lock"));
      if (lockOfSave) {
        ASSERT_TRUE(QFile::rename(product, product + QStringLiteral(".kept")));
      }
      // The run saves TREL.ini beside it, whose lock is free, and takes its own lock: the rest stays.
      // A run that goes on past a file it can read (one it cannot replace) takes its lock as well.
      const bool ownLockTaken =
          kind.lasting && !QFileInfo(file.path).fileName().startsWith(QStringLiteral("ambrellis-"));
      const auto facts = [&] {
        QString said = QString::fromUtf8(FolderFacts(folder));
        if (lockOfSave) said.remove(QRegularExpression(QStringLiteral("(TREL\\.ini|ambrellis-)[^\n]*\n")));
        if (ownLockTaken) said.remove(QRegularExpression(QStringLiteral("ambrellis-[^\n]*\\.lock:[^\n]*\n")));
        return said.toUtf8();
      };
      const QByteArray before = facts();
      const int exitCode = kind.lasting ? file.lastingExitCode : file.exitCode;
      const QString said = kind.lasting ? file.lastingSaid : file.said;
      for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped by SIGTERM" : "to its end");
        const Ended ended =
            Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}, Session(),
                stopped, kind.as == As::Nobody);
        ASSERT_TRUE(ended.finished) << "it hangs";
        EXPECT_EQ(facts(), before) << "nothing made, changed or replaced";
        if (stopped) continue;
        EXPECT_EQ(ended.exitCode, exitCode) << ended.standardError.toStdString();
        const QStringList lines = ended.standardError.split(u'\n').filter(file.path);
        if (said.isEmpty()) {
          EXPECT_TRUE(lines.isEmpty()) << "it serves: " << ended.standardError.toStdString();
          continue;
        }
        ASSERT_EQ(lines.size(), 1) << ended.standardError.toStdString();
        EXPECT_TRUE(lines.first().contains(said)) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(
            QRegularExpression(kind.reason, QRegularExpression::CaseInsensitiveOption)))
            << lines.first().toStdString();
        // What to do: a sentence after the reason.
        EXPECT_TRUE(lines.first().contains(QRegularExpression(kind.step))) << lines.first().toStdString();
      }
      UnmountFiles();
      QFile::setPermissions(folder, folderMode);
      if (QFileInfo(file.path).isDir() && !QFileInfo(file.path).isSymLink())
        QDir(file.path).removeRecursively();
      else
        QFile::remove(file.path);
      if (wasThere) {
        ASSERT_TRUE(QFile::rename(aside, file.path));
      }
      if (lockOfSave) {
        ASSERT_TRUE(QFile::rename(product + QStringLiteral(".kept"), product));
      }
    }
  }
  // The library is whole after every start.
  const Ended check = Dmsim({QStringLiteral("check"), QStringLiteral("--session"), Session()});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput.toStdString() << check.standardError.toStdString();
}

// Semaphores another user made, at 0, under the keys of the monitor block's lock for the first window
// numbers (the offscreen platform numbers windows from 1 as they are made), named as the monitor
// names them in `folder`, the run's TMPDIR. Each key file and semaphore is theirs; they go with this.
class StrangersSemaphores {
 public:
  static constexpr int32_t kWindows = 8;
  bool Plant(const QString& folder, uid_t stranger) {
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
    {
      amb::test::FilesAsNobody theirs(stranger);
      for (int32_t window = 1; theirs.Taken() && window <= kWindows; ++window)
        held_.push_back(std::make_unique<QSystemSemaphore>(amb::MonitorBlockLockKey(window), 0,
                                                           QSystemSemaphore::Create));
    }
    if (previous.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", previous);
    for (const QFileInfo& key : QDir(folder).entryInfoList({QStringLiteral("qipc_systemsem_*")})) {
      const int id = ::semget(::ftok(QFile::encodeName(key.filePath()).constData(), 'Q'), 1, 0);
      semid_ds facts{};
      if (id == -1 || ::semctl(id, 0, IPC_STAT, &facts) != 0) return false;
      facts.sem_perm.uid = stranger;
      if (::semctl(id, 0, IPC_SET, &facts) != 0) return false;
      ids_.push_back(id);
    }
    return ids_.size() == static_cast<size_t>(kWindows);
  }
  // Each one's count and owner.
  QByteArray Facts() const {
    QByteArray said;
    for (const int id : ids_) {
      semid_ds facts{};
      ::semctl(id, 0, IPC_STAT, &facts);
      said +=
          QByteArray::number(::semctl(id, 0, GETVAL)) + '/' + QByteArray::number(facts.sem_perm.uid) + ' ';
    }
    return said;
  }

 private:
  std::vector<std::unique_ptr<QSystemSemaphore>> held_;
  std::vector<int> ids_;
};

// What another user left in a folder others may write in (TEMP and TMPDIR as /tmp, the settings
// folder everybody's), under the name of a file the program reads, writes, removes, locks or keys a
// wait by: the day's log as a hard link to a file of theirs or as a plain file everybody may write,
// the log /P purges, the settings file as a link to a file of theirs or as a plain one naming this
// user's file as the log, the settings' lock and the running copy's lock, semaphores at 0 under the
// keys of the monitor block's lock. None is taken as the program's own, whoever runs it (the
// superuser, whom no mode holds back, or another user): the run says it once with its reason and
// what to do, ends by itself and at a stop within a moment, and what the other user made keeps its
// kind and every byte, as does this user's file that theirs names.
TEST_P(RefusedFile, WhatAnotherUserLeftInASharedFolderIsNotTaken) {
  if (GetParam() == Engine::Oracle)
    GTEST_SKIP() << "the files in a shared folder are the same for both engines";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary());
  const QString shared = dir.path() + QStringLiteral("/shared");
  ASSERT_TRUE(QDir().mkpath(shared));
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  // The other user reaches the shared folders through the test's own.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  const QString log = shared + QStringLiteral("/Ambrellis_Maintenance_%1.LOG")
                                   .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
  const QString purged = shared + QStringLiteral("/Ambrellis_Maintenance.LOG");
  const QString product = Settings() + QStringLiteral("/Ambrellis Ruruvidodav For OpenText eDOCS.ini");
  QString machine = amb::GetMachineName().trimmed().toLower();
  machine.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
  const QString instanceLock = Settings() + QStringLiteral("/ambrellis-%1.lock").arg(machine);
  // This user's file, which the other user's settings name as the log that /P purges.
  const QString precious = Odd() + QStringLiteral("/precious.txt");
  ASSERT_TRUE(CopyOf(Session(), precious));
  // How the other user's file in a folder is said: {user} is the other user, {folder} the folder.
  const QString theirFile = QStringLiteral(
      "it is a file of user {user} in {folder}, a folder everybody may write in, and another user's file "
      "there is not ");
  const QString step = QStringLiteral(" - Have it removed, or use a folder of this user's own");
  const QString notWritten = theirFile + QStringLiteral("written") + step;
  enum class Planted { HardLink, PlainFile, Link, Semaphores };
  const QStringList run = {QStringLiteral("/G"), QStringLiteral("/X")};
  const QStringList purgeAndRun = {QStringLiteral("/P"), QStringLiteral("/G"), QStringLiteral("/X")};
  const struct {
    const char* name;
    QString path;  // what the other user puts there (for semaphores, the start of their key files)
    Planted planted;
    QStringList arguments;
    int exitCode;
    QString said;
    QByteArray content = "theirs\n";
  } cases[] = {
      {"the day's log, a hard link to a file of theirs", log, Planted::HardLink, run, 0,
       QStringLiteral("the log cannot be written: %1: ").arg(log) + notWritten +
           QStringLiteral("; its lines go to standard error instead")},
      {"the day's log, a plain file everybody may write", log, Planted::PlainFile, run, 0,
       QStringLiteral("the log cannot be written: %1: ").arg(log) + notWritten +
           QStringLiteral("; its lines go to standard error instead")},
      {"the log /P purges, a plain file of theirs", purged, Planted::PlainFile, purgeAndRun, 1,
       QStringLiteral("Error: The log file %1 cannot be purged (").arg(purged) + theirFile +
           QStringLiteral("removed") + step},
      {"the settings file, a link to a file of theirs", product, Planted::Link, run, 1,
       QStringLiteral("Error: The settings file %1 cannot be used (it is a link to {folder}/theirs.ini that "
                      "user {user} made in {folder}, a folder everybody may write in, and such a link is not "
                      "followed - Remove the link, or use a folder of this user's own")
           .arg(product)},
      {"the settings file, a plain file of theirs naming this user's file as the log", product,
       Planted::PlainFile, purgeAndRun, 1,
       QStringLiteral("Error: The settings file %1 cannot be used (").arg(product) + theirFile +
           QStringLiteral("read") + step,
       "[%General]\nLogFile=" + QFile::encodeName(precious) + "\n"},
      {"the settings' lock, a plain file of theirs", product + QStringLiteral(".lock"), Planted::PlainFile,
       run, 0,
       QStringLiteral("Warning: The settings cannot be saved to %1 (its lock file %1.lock ").arg(product) +
           theirFile.mid(QStringLiteral("it ").size()) + QStringLiteral("taken for a lock)")},
      {"the running copy's lock, a plain file of theirs", instanceLock, Planted::PlainFile, run, 1,
       instanceLock + u' ' + theirFile.mid(QStringLiteral("it ").size()) +
           QStringLiteral("taken for a lock")},
      {"the monitor block's lock, semaphores of theirs at 0", shared + QStringLiteral("/qipc_systemsem_"),
       Planted::Semaphores, run, 0,
       QStringLiteral("Warning: The monitor's block lock file %1/qipc_systemsem_").arg(shared)},
  };
  const bool secondUserRuns = CanRunAsNobody();
  for (const bool asSecondUser : {false, true}) {
    SCOPED_TRACE(asSecondUser ? "run by a second user" : "run by the superuser");
    if (asSecondUser && !secondUserRuns) {
      std::printf("skipped the runs by a second user: no run as the user nobody here\n");
      continue;
    }
    // The superuser's runs meet the user nobody's files; nobody's runs meet the user daemon's.
    if (asSecondUser) GiveToNobody();
    const uid_t stranger = asSecondUser ? 1 : amb::test::FilesAsNobody::kNobody;
    const QString user = amb::UserNameOf(stranger);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const QString folder = c.planted == Planted::Semaphores ? shared : QFileInfo(c.path).absolutePath();
      const QString said =
          QString(c.said).replace(QStringLiteral("{user}"), user).replace(QStringLiteral("{folder}"), folder);
      const QString theirs = folder + (c.planted == Planted::Link ? QStringLiteral("/theirs.ini")
                                                                  : QStringLiteral("/theirs.LOG"));
      const QFile::Permissions folderMode = QFileInfo(folder).permissions();
      // The settings are saved where the run changes them, and the lock of their save taken. What
      // the earlier runs left at the path (the day's log, the running copy's lock) makes room.
      QFile::remove(product);
      QFile::remove(c.path);
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
      StrangersSemaphores semaphores;
      if (c.planted == Planted::Semaphores) {
        ASSERT_TRUE(semaphores.Plant(shared, stranger));
      } else {
        amb::test::FilesAsNobody nobody(stranger);
        if (!nobody.Taken()) GTEST_SKIP() << "no other user can be taken here";
        QFile made(c.planted == Planted::PlainFile ? c.path : theirs);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write(c.planted == Planted::Link ? "[General]\nLogFile=" + QFile::encodeName(theirs) + "\n"
                                              : c.content);
        made.close();
        ASSERT_EQ(::chmod(QFile::encodeName(made.fileName()).constData(), 0666), 0);
        if (c.planted == Planted::HardLink) {
          ASSERT_EQ(::link(QFile::encodeName(theirs).constData(), QFile::encodeName(c.path).constData()), 0);
        }
        if (c.planted == Planted::Link) {
          ASSERT_TRUE(QFile::link(theirs, c.path));
        }
      }
      // Its kind, bytes and inode: a file put in its place would have another.
      const auto identity = [&] {
        struct stat facts {};
        ::lstat(QFile::encodeName(c.path).constData(), &facts);
        return Facts(c.path) + ' ' + QByteArray::number(facts.st_ino) + '\n' + Facts(theirs) + '\n' +
               Facts(precious) + '\n' + semaphores.Facts();
      };
      const QByteArray before = identity();
      extraEnvironment.insert(QStringLiteral("TEMP"), shared);
      extraEnvironment.insert(QStringLiteral("TMPDIR"), shared);
      for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped by SIGTERM" : "to its end");
        // The block is written as a batch of documents is taken up.
        if (c.planted == Planted::Semaphores) {
          ASSERT_EQ(Run(QStringLiteral(DMSIM_TOOL),
                        {QStringLiteral("add-documents"), QStringLiteral("3"), QStringLiteral("--session"),
                         Session()},
                        {}, false, asSecondUser)
                        .exitCode,
                    0);
        }
        const Ended ended =
            Run(QStringLiteral(AMBRELLIS_BINARY), c.arguments, Session(), stopped, asSecondUser);
        ASSERT_TRUE(ended.finished) << "it hangs";
        EXPECT_EQ(identity(), before) << "nothing made, changed or replaced";
        if (stopped) {
          std::printf("\"%s\" ended %lld ms after the stop\n", c.name,
                      static_cast<long long>(ended.afterStopMs));
          EXPECT_LT(ended.afterStopMs, 10000) << "a hang guard: a stop ends it (StopBench times it)";
          continue;
        }
        EXPECT_EQ(ended.exitCode, c.exitCode) << ended.standardError.toStdString();
        EXPECT_EQ(ended.standardError.count(c.path), 1) << ended.standardError.toStdString();
        EXPECT_EQ(ended.standardError.count(said), 1) << said.toStdString() << "\n"
                                                      << ended.standardError.toStdString();
      }
      extraEnvironment.clear();
      QFile::remove(c.path);
      QFile::remove(theirs);
      QFile::setPermissions(folder, folderMode);
    }
  }
  ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
  const Ended check = Dmsim({QStringLiteral("check"), QStringLiteral("--session"), Session()});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput.toStdString() << check.standardError.toStdString();
}

// The journal files the engine makes beside a library, and the session file `dmsim init` writes, each
// in every odd kind: the program, `dmsim tree` and `dmsim init` look before anything opens, makes or
// removes a file there, and end by themselves and at a stop with one line naming the file, the reason
// and what to do; the folders keep what they held. A lock file beside the session is not the command's
// and stays as it is while init makes the session.
TEST_P(RefusedFile, EachOddJournalOrSessionFileBeingMadeIsSaidAndLeftAsItWas) {
  if (GetParam() == Engine::Oracle)
    GTEST_SKIP() << "the files beside a library and the session are the same for both engines";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary());
  const QString folder = QFileInfo(Library()).absolutePath();
  const struct Way {
    const char* through;
    QString program;
    QStringList arguments;
  } program{"/G /X", QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}},
      tree{"dmsim tree",
           QStringLiteral(DMSIM_TOOL),
           {QStringLiteral("tree"), QStringLiteral("--session"), Session()}},
      init{"dmsim init", QStringLiteral(DMSIM_TOOL), {QStringLiteral("init"), folder}},
      replace{"dmsim init --replace",
              QStringLiteral(DMSIM_TOOL),
              {QStringLiteral("init"), folder, QStringLiteral("--replace")}};
  const struct {
    const char* name;
    QString path;
    std::vector<Way> ways;
    bool followsOwnLink;  // a link of this user's to a regular file is written through
  } files[] = {
      {"journal", Library() + QStringLiteral("-journal"), {program, tree, replace}, false},
      {"write-ahead log", Library() + QStringLiteral("-wal"), {program, tree, replace}, false},
      {"shared index", Library() + QStringLiteral("-shm"), {program, tree, replace}, false},
      {"session", Session(), {init, replace}, true},
  };
  // The device and the regular file links lead to are the test's own.
  const QString node = Odd() + QStringLiteral("/node");
  const bool nodeMade = amb::test::MakeDeviceNode(node);
  const QString regular = Odd() + QStringLiteral("/regular");
  ASSERT_TRUE(CopyOf(Session(), regular));
  const auto link = [](const QString& to, const QString& p) { return QFile::link(to, p); };
  const struct {
    const char* name;
    std::function<bool(const QString& path)> make;
    QString reason;  // a pattern
    bool ownLink = false;
  } kinds[] = {
      {"a named pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
       QStringLiteral("named pipe \\(FIFO\\)")},
      {"a device", [&](const QString& p) { return nodeMade && amb::test::MakeDeviceNode(p); },
       QStringLiteral("character device")},
      {"a link to a device", [&](const QString& p) { return nodeMade && link(node, p); },
       QStringLiteral("link|character device")},
      {"a folder", [](const QString& p) { return QDir().mkdir(p); }, QStringLiteral("folder|directory")},
      {"a socket", [](const QString& p) { return amb::test::MakeSocket(p); }, QStringLiteral("socket")},
      {"a link loop", [&](const QString& p) { return link(p, p); }, QStringLiteral("link")},
      {"a link to nothing", [&](const QString& p) { return link(Odd() + QStringLiteral("/gone"), p); },
       QStringLiteral("link")},
      {"a link to a regular file", [&](const QString& p) { return link(regular, p); }, QStringLiteral("link"),
       true},
      {"another user's link to nothing in a folder everybody may write in",
       [&](const QString& p) {
         // Root's folder that everybody may write in and only owners clear, the link nobody's.
         const QByteArray where = QFile::encodeName(folder);
         // The user nobody passes through the test's folder to make the link.
         if (::chown(where.constData(), 0, 0) != 0 || ::chmod(where.constData(), S_ISVTX | 0777) != 0 ||
             ::chmod(QFile::encodeName(dir.path()).constData(), 0711) != 0)
           return false;
         amb::test::FilesAsNobody nobody;
         return nobody.Taken() && link(Odd() + QStringLiteral("/planted"), p);
       },
       QStringLiteral("link")},
  };
  const QFile::Permissions folderMode = QFileInfo(folder).permissions();
  for (const auto& file : files) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(file.name) + " as " + kind.name);
      if (kind.ownLink && file.followsOwnLink) continue;
      const QString aside = file.path + QStringLiteral(".aside");
      const bool wasThere = QFileInfo::exists(file.path);
      if (wasThere) {
        ASSERT_TRUE(QFile::rename(file.path, aside));
      }
      if (!kind.make(file.path)) {
        std::printf("skipped \"%s as %s\": it cannot be made here\n", file.name, kind.name);
      } else {
        const QByteArray before = FolderFacts(folder) + FolderFacts(Odd());
        for (const Way& way : file.ways) {
          for (const bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(way.through) + (stopped ? ", stopped by SIGTERM" : ", to its end"));
            const Ended ended = Run(way.program, way.arguments, Session(), stopped);
            ASSERT_TRUE(ended.finished) << "it hangs";
            EXPECT_EQ(FolderFacts(folder) + FolderFacts(Odd()), before) << "nothing made, changed or removed";
            if (stopped) continue;
            EXPECT_EQ(ended.exitCode, 1) << ended.standardError.toStdString();
            const QStringList lines = ended.standardError.split(u'\n').filter(file.path + u' ');
            ASSERT_EQ(lines.size(), 1) << ended.standardError.toStdString();
            EXPECT_TRUE(lines.first().contains(
                QRegularExpression(kind.reason, QRegularExpression::CaseInsensitiveOption)))
                << lines.first().toStdString();
            EXPECT_TRUE(lines.first().contains(QRegularExpression(QStringLiteral(" - (Remove|remove)"))))
                << lines.first().toStdString();
          }
        }
      }
      QFile::setPermissions(folder, folderMode);
      if (QFileInfo(file.path).isDir() && !QFileInfo(file.path).isSymLink())
        QDir().rmdir(file.path);
      else
        QFile::remove(file.path);
      if (wasThere) {
        ASSERT_TRUE(QFile::rename(aside, file.path));
      }
    }
  }
  // A lock file that is no lock beside the session: init takes no lock there, and makes the session.
  const QString lock = Session() + QStringLiteral(".lock");
  ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
  const QByteArray lockBefore = Facts(lock);
  const Ended made = Run(replace.program, replace.arguments, {});
  ASSERT_TRUE(made.finished) << "it hangs";
  EXPECT_EQ(made.exitCode, 0) << made.standardError.toStdString();
  EXPECT_EQ(Facts(lock), lockBefore);
  const Ended check = Dmsim({QStringLiteral("check"), QStringLiteral("--session"), Session()});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput.toStdString() << check.standardError.toStdString();
}

// The recording of the statements a simulated library runs, for the bench, in the place of a named
// pipe: the program and dmsim go on without it, say once why nothing is recorded, and leave the pipe.
TEST_P(RefusedFile, AStatementRecordingThatCannotBeWrittenIsSaidAndLeftAsItWas) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "the recording is the same for both engines";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary());
  const QString pipe = Odd() + QStringLiteral("/recording");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  extraEnvironment.insert(QStringLiteral("AMBRELLIS_DMSIM_RECORD"), pipe);
  for (const auto& [program, arguments] :
       {std::pair{QStringLiteral(AMBRELLIS_BINARY), QStringList{QStringLiteral("/G"), QStringLiteral("/X")}},
        std::pair{QStringLiteral(DMSIM_TOOL), QStringList{QStringLiteral("tree")}}}) {
    SCOPED_TRACE(program.toStdString());
    const Ended ended = Run(program, arguments, Session());
    ASSERT_TRUE(ended.finished) << "it hangs";
    EXPECT_EQ(ended.exitCode, 0) << ended.standardError.toStdString();
    const QStringList lines = ended.standardError.split(u'\n').filter(pipe);
    ASSERT_EQ(lines.size(), 1) << ended.standardError.toStdString();
    EXPECT_TRUE(lines.first().contains(
        QStringLiteral("Warning: The statement recording %1 cannot be written (it is a named pipe")
            .arg(pipe)));
    struct stat facts {};
    EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &facts) == 0 && S_ISFIFO(facts.st_mode));
  }
  extraEnvironment.clear();
  const Ended check = Dmsim({QStringLiteral("check"), QStringLiteral("--session"), Session()});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput.toStdString() << check.standardError.toStdString();
}

// A session whose keys name libraries it does not hold: a current or chosen library it does not list
// is refused with the key, the value and the libraries it lists; a listed library without a section
// of its own whose file is not there is said once however often a run comes back to it.
TEST_P(RefusedFile, ASessionNamingALibraryItDoesNotHoldIsSaidOnce) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary());
  const struct {
    const char* name;
    const char* key;
    const char* value;
    int exitCode;
    QString said;
  } cases[] = {
      {"current library not listed", "Session/CurrentLibrary", "NOSUCH", 1,
       QStringLiteral(
           "CurrentLibrary=NOSUCH under [Session] is none of the libraries it lists (Libraries=MAINLIB)")},
      {"chosen library not listed", "Session/ChooseLibrary", "NOSUCH", 1,
       QStringLiteral(
           "ChooseLibrary=NOSUCH under [Session] is none of the libraries it lists (Libraries=MAINLIB)")},
      {"listed library without its section", "Session/Libraries", "MAINLIB,GHOST", 3,
       QStringLiteral("library file not found: %1/GHOST.sqlite").arg(Odd())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString session = Odd() + QStringLiteral("/named.ini");
    QFile::remove(session);
    ASSERT_TRUE(QFile::copy(Session(), session));
    {
      QSettings ini(session, QSettings::IniFormat);
      ini.setValue(QLatin1String(c.key), QLatin1String(c.value));
    }
    QSettings relative(session, QSettings::IniFormat);
    relative.setValue(QStringLiteral("Library.MAINLIB/File"), Library());
    relative.sync();
    const Ended program =
        Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}, session);
    ASSERT_TRUE(program.finished);
    EXPECT_EQ(program.exitCode, c.exitCode) << program.standardError.toStdString();
    EXPECT_EQ(program.standardError.count(c.said), 1) << program.standardError.toStdString();
    if (c.exitCode == 3) continue;
    const Ended tool = Dmsim({QStringLiteral("tree"), QStringLiteral("--session"), session});
    EXPECT_EQ(tool.exitCode, 1);
    EXPECT_EQ(tool.standardError.count(c.said), 1) << tool.standardError.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, RefusedFile, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
