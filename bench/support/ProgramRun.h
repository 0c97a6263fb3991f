#pragma once
// The program itself, as a user or a scheduler starts it, run on a copy of a simulated library: its
// CPU time read from the system, its library's statements recorded when asked.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <chrono>
#include <functional>
#include <vector>

extern char** environ;

namespace amb::bench {

// The program built beside the benchmarks.
inline QString ProgramPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/ambrellis");
}

// A copy of the session folder `from` in `to`, its library file `library` taken from `start`.
inline bool CopySession(const QString& from, const QString& to, const QString& library,
                        const QString& start) {
  QDir(to).removeRecursively();
  QDir().mkpath(to);
  QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    if (file.contains(QLatin1String(".sqlite"))) continue;
    const QString copy = to + u'/' + QDir(from).relativeFilePath(file);
    QDir().mkpath(QFileInfo(copy).absolutePath());
    if (!QFile::copy(file, copy)) return false;
  }
  return QFile::copy(start, to + u'/' + library + QStringLiteral(".sqlite"));
}

// The CPU time of a process, user and system, from /proc (its threads' and its reaped children's).
inline double ProcessSeconds(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct ProgramRun {
  double cpu = 0, wall = 0;
  double peakMb = 0;  // the most memory it held resident at once
  QString problem;
};

// The program's environment: offscreen, its settings, logs and claims in `runDir`, on `session`.
inline QProcessEnvironment ProgramEnvironment(const QString& runDir, const QString& session) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runDir + QStringLiteral("/runtime"));
  environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), runDir + QStringLiteral("/settings"));
  environment.insert(QStringLiteral("TEMP"), runDir);
  // The station's claim kept in the run's folder: a copy of the program run elsewhere on this machine
  // works another library and must not keep this run from starting.
  environment.insert(QStringLiteral("AMBRELLIS_CLAIM_DIR"), runDir);
  environment.insert(QStringLiteral("AMBRELLIS_MACHINE_REGISTRY"), runDir + QStringLiteral("/registry.ini"));
  environment.insert(QStringLiteral("AMBRELLIS_DM"), session);
  environment.remove(QStringLiteral("AMBRELLIS_DMSIM_RECORD"));
  return environment;
}

// Runs the program with `switches` in `runDir` on the session there, offscreen, its settings and
// logs in that folder; its statements written to `recording` when given. With `runDone`, the
// program is one that stays open after its run (a run someone watches): once its CPU time stands
// still and `runDone` holds, it is asked to end, and its time is read before.
inline ProgramRun RunProgram(const QString& runDir, const QStringList& switches, const QString& recording,
                             const std::function<bool()>& runDone = {}) {
  const bool untilIdle = bool(runDone);
  ProgramRun run;
  QProcessEnvironment environment =
      ProgramEnvironment(runDir, runDir + QStringLiteral("/session/session.ini"));
  if (!recording.isEmpty()) environment.insert(QStringLiteral("AMBRELLIS_DMSIM_RECORD"), recording);
  QDir().mkpath(runDir + QStringLiteral("/runtime"));
  QFile::setPermissions(runDir + QStringLiteral("/runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir().mkpath(runDir + QStringLiteral("/settings"));
  // As an installed DM client leaves the machine, and the class library marked registered.
  QFile trel(runDir + QStringLiteral("/settings/TREL.ini"));
  QFile registry(runDir + QStringLiteral("/registry.ini"));
  if (!trel.open(QIODevice::WriteOnly) || !registry.open(QIODevice::WriteOnly)) {
    run.problem = QStringLiteral("the program's settings could not be written");
    return run;
  }
  trel.write("[%General]\nRegisterTrelClasses=-1\n");
  registry.write(
      "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS]\nCurrentVersion=5.3.1\nPatchLevel=6\n");
  trel.close();
  registry.close();

  std::vector<QByteArray> texts;
  texts.push_back(ProgramPath().toLocal8Bit());
  for (const QString& s : switches) texts.push_back(s.toLocal8Bit());
  const qsizetype argumentCount = qsizetype(texts.size());
  for (const QString& pair : environment.toStringList()) texts.push_back(pair.toLocal8Bit());
  std::vector<char*> arguments, variables;
  for (qsizetype i = 0; i < qsizetype(texts.size()); ++i)
    (i < argumentCount ? arguments : variables).push_back(texts[size_t(i)].data());
  arguments.push_back(nullptr);
  variables.push_back(nullptr);

  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), variables.data()) != 0) {
    run.problem = QStringLiteral("the program could not be started: ") + ProgramPath();
    return run;
  }
  // Whether the program ended, reaped with its time and its status when it did.
  int status = 0;
  rusage usage{};
  const auto ended = [&](int options) { return wait4(pid, &status, options, &usage) == pid; };
  double idleCpu = -1;
  bool done = false;
  if (untilIdle) {
    // Its CPU time a second ago: the program is idle once it grew by less than a few clock ticks.
    std::vector<double> samples;
    while (!(done = ended(WNOHANG))) {
      QThread::msleep(250);
      samples.push_back(ProcessSeconds(pid));
      if (samples.size() > 4 && samples.back() - samples[samples.size() - 5] < 0.05 && runDone()) {
        idleCpu = samples.back();
        kill(pid, SIGTERM);
        break;
      }
    }
  }
  if (!untilIdle) done = ended(0);
  for (int waited = 0; !done && !(done = ended(WNOHANG)); ++waited) {
    QThread::msleep(20);
    if (waited == 1500) kill(pid, SIGKILL);  // 30 s after it was asked to end
  }
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.peakMb = double(usage.ru_maxrss) / 1024;
  run.cpu = idleCpu >= 0 ? idleCpu
                         : double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (untilIdle && idleCpu < 0)
    run.problem = QStringLiteral("the program ended by itself, status %1").arg(status);
  else if (!untilIdle && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
    run.problem = QStringLiteral("the program ended with status %1").arg(status);
  return run;
}

}  // namespace amb::bench
