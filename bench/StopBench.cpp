// How long a stop takes to end what it stops: the program itself, stopped by SIGTERM a moment after
// its start on a library with documents queued; a wait for the settings lock another copy holds; a
// mail send that a server holds up before its greeting. The tests hold hang guards on these (ten
// times the figure); the figures are measured here, each from the stop to the end.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <thread>

#include "BenchLibrary.h"
#include "ProgramRun.h"
#include "common/LeftOverLock.h"
#include "platform/host/StopSignals.h"
#include "platform/mail/SmtpMailer.h"

namespace {

using namespace amb;

// A set-up library with `documents` queued, made once; the program runs on it as a user starts it.
class QueuedLibrary : public bench::BenchLibrary {
 public:
  explicit QueuedLibrary(int documents)
      : BenchLibrary(dmsim::Engine::SqlServer, bench::Preparation::SystemSetUp) {
    added = RunTool([documents](auto& o, auto& out, auto& err) {
      return dmsim::tool::RunAddDocuments(documents, o, 1, out, err);
    });
  }
  bool added = false;
};

// The program with /G, stopped 300 ms after its start (as the tests that stop it do): from the stop
// to its end. It keeps its documents queued, so each start finds the same work.
void BM_ProgramEndsAfterAStop(benchmark::State& state) {
  static QueuedLibrary library(2000);
  if (!library.added) {
    state.SkipWithError("the library could not be made");
    return;
  }
  const QString runDir = library.dir.path() + QStringLiteral("/run");
  QDir().mkpath(runDir + QStringLiteral("/settings"));
  QDir().mkpath(runDir + QStringLiteral("/runtime"));
  QFile::setPermissions(runDir + QStringLiteral("/runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile trel(runDir + QStringLiteral("/settings/TREL.ini"));
  if (trel.open(QIODevice::WriteOnly)) trel.write("[%General]\nRegisterTrelClasses=-1\n");
  trel.close();
  for (auto _ : state) {
    QProcess program;
    program.setProcessEnvironment(bench::ProgramEnvironment(runDir, library.sessionPath));
    program.start(bench::ProgramPath(), {QStringLiteral("/G")});
    if (!program.waitForStarted() || program.waitForFinished(300)) {
      state.SkipWithError("the program ended before the stop");
      return;
    }
    QElapsedTimer sinceStop;
    sinceStop.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (!program.waitForFinished(60000)) {
      program.kill();
      program.waitForFinished();
      state.SkipWithError("the program went on after the stop");
      return;
    }
    state.SetIterationTime(double(sinceStop.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_ProgramEndsAfterAStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Sends SIGTERM to this process `after` from now, on a thread of its own; the moment it was sent.
class DelayedStop {
 public:
  explicit DelayedStop(std::chrono::milliseconds after)
      : thread_([this, after] {
          std::this_thread::sleep_for(after);
          clock_.start();
          sent_ = true;
          ::kill(::getpid(), SIGTERM);
        }) {}
  ~DelayedStop() {
    if (thread_.joinable()) thread_.join();
  }
  // Seconds since the stop, once it was sent.
  double SecondsSince() {
    if (thread_.joinable()) thread_.join();
    return sent_ ? double(clock_.nsecsElapsed()) / 1e9 : 0;
  }

 private:
  QElapsedTimer clock_;
  std::atomic<bool> sent_{false};
  std::thread thread_;
};

// A wait for the settings lock that another copy holds, stopped 50 ms in: from the stop to the end of
// the wait.
void BM_LockWaitEndsAfterAStop(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.ini.lock"));
  QLockFile other(path);
  if (!other.tryLock(0)) {
    state.SkipWithError("the lock could not be held");
    return;
  }
  for (auto _ : state) {
    // Its end lets the signals go again, and forgets the stop.
    const host::StopSignals stops([](int) {});
    QLockFile lock(path);
    LockPathFault fault;
    double seconds = 0;
    {
      DelayedStop stop(std::chrono::milliseconds(50));
      if (TakeLockFile(lock, path, 60000, &fault) != LockTaken::Stopped) {
        state.SkipWithError("the wait did not end at the stop");
        return;
      }
      seconds = stop.SecondsSince();
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_LockWaitEndsAfterAStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A send to a server that takes the connection and never greets, stopped 100 ms in: from the stop to
// the send's end.
void BM_MailSendEndsAfterAStop(benchmark::State& state) {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost)) {
    state.SkipWithError("no port to listen on");
    return;
  }
  mail::MailMessage message;
  message.Sender = QStringLiteral("admin@example.com");
  message.Recipient = QStringLiteral("jsmith@example.com");
  message.Subject = QStringLiteral("New workspace subscription");
  message.Body = QStringLiteral("You have been subscribed");
  message.Server = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    QElapsedTimer sinceStop;
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      sinceStop.start();
      stop = true;
    });
    mail::SmtpMailer mailer;
    mailer.StopRequested = [&stop] { return stop.load(); };
    const mail::MailOutcome outcome = mailer.Send(message);
    stopper.join();
    if (!outcome.Stopped) {
      state.SkipWithError("the send did not end at the stop");
      return;
    }
    state.SetIterationTime(double(sinceStop.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_MailSendEndsAfterAStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// The program is found beside this one, which takes an application object.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
