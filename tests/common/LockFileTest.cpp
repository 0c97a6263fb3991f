// The one way a lock file is taken, over what can stand in its place: what no lock can be made over
// is said at once with what to do, a left-over file nobody can clear is no living holder, and a stop
// ends the wait for one that lives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include "DeviceNode.h"
#include "ReadOnlyView.h"
#include "common/LeftOverLock.h"
#include "platform/host/StopSignals.h"

using namespace amb;

namespace {

bool MakeEmptyFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}

}  // namespace

// Each thing in a lock file's place that nobody holds is refused within a moment, never opened
// where it would wait (a named pipe), with what it is and what to do; the path keeps what it was.
TEST(LockFileTest, WhatNoLockCanBeMadeOverIsSaidAtOnce) {
  const struct {
    const char* name;
    std::function<bool(const QString& lock, const QString& dir)> make;
    const char* what;
    const char* step;
  } cases[] = {
      {"a named pipe",
       [](const QString& lock, const QString&) {
         return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0;
       },
       "is a named pipe (FIFO), no plain file", "Remove it"},
      {"a character device", [](const QString& lock, const QString&) { return test::MakeDeviceNode(lock); },
       "is a character device, no plain file", "Remove it"},
      {"a link to a device",
       [](const QString& lock, const QString& dir) {
         return test::MakeLinkToDeviceNode(lock, dir + QStringLiteral("/null"));
       },
       "/null", "Remove the link"},
      {"a folder", [](const QString& lock, const QString&) { return QDir().mkpath(lock); }, "is a folder",
       "Remove or rename that folder"},
      {"a link loop", [](const QString& lock, const QString&) { return QFile::link(lock, lock); },
       ", which leads nowhere", "Remove the link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini.lock"));
    if (!c.make(path, dir.path())) {
      std::printf("skipped \"%s\": it cannot be made here\n", c.name);
      continue;
    }
    QLockFile lock(path);
    LockPathFault fault;
    QElapsedTimer took;
    took.start();
    // The wait given is far beyond the hang guard: a refusal that waited would pass it.
    EXPECT_EQ(TakeLockFile(lock, path, 120000, &fault), LockTaken::Refused);
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_TRUE(fault.what.contains(QLatin1String(c.what))) << fault.what.toStdString();
    EXPECT_EQ(fault.step, QLatin1String(c.step));
    EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo::exists(path)) << "left as it was";
  }
}

// An empty lock file left by a copy that died, which this user cannot remove (one on a read-only
// mount, or another user's in a shared folder), names no holder and nobody holds it open: it is no
// living copy, and nobody is waited for. The refusal says why it stays and what to do.
// A file naming a process of this host that is gone, which the lock's own test cannot clear, is said
// the same way.
TEST(LockFileTest, ALeftOverFileThatCannotBeRemovedIsNoLivingHolder) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("settings"));
  const QString view = dir.filePath(QStringLiteral("read-only"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(MakeEmptyFile(folder + QStringLiteral("/ambrellis-ws01.lock")));
  QProcess gone;
  gone.start(QStringLiteral("true"));
  ASSERT_TRUE(gone.waitForStarted());
  const qint64 pid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished());
  QFile named(folder + QStringLiteral("/ambrellis-ws02.lock"));
  ASSERT_TRUE(named.open(QIODevice::WriteOnly));
  named.write(QByteArray::number(pid) + "\nambrellis\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  named.close();
  if (!test::BindReadOnly(folder, view)) GTEST_SKIP() << "no read-only mount can be made here";
  const auto unmount = qScopeGuard([&] { test::UnmountView(view); });
  for (const char* name : {"ambrellis-ws01.lock", "ambrellis-ws02.lock"}) {
    SCOPED_TRACE(name);
    const QString path = view + u'/' + QLatin1String(name);
    QLockFile lock(path);
    LockPathFault fault;
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(TakeLockFile(lock, path, 120000, &fault), LockTaken::Refused);
    EXPECT_LT(took.elapsed(), 20000) << "nobody is there to wait for";
    EXPECT_TRUE(
        fault.what.startsWith(QStringLiteral("was left by a copy that ended, and cannot be removed (")))
        << fault.what.toStdString();
    EXPECT_FALSE(fault.step.isEmpty());
  }
}

// A living holder is waited for until the wait ends, or until a stop signal comes; a program that
// is ending at a stop waits for nobody, however often it saves on its way to the end.
TEST(LockFileTest, AStopEndsTheWaitForALivingHolder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.ini.lock"));
  QLockFile other(path);
  ASSERT_TRUE(other.tryLock(0));
  QLockFile lock(path);
  LockPathFault fault;
  EXPECT_EQ(TakeLockFile(lock, path, 300, &fault), LockTaken::HeldByAnother);
  EXPECT_TRUE(fault.IsEmpty());

  // Its end lets the signals go again, and forgets the stop.
  const host::StopSignals stops([](int) {});
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(::getpid(), SIGTERM);
  });
  QElapsedTimer took;
  took.start();
  EXPECT_EQ(TakeLockFile(lock, path, 10000, &fault), LockTaken::Stopped);
  stopper.join();
  // A program ending at that stop looks once at each save; ten saves together take a moment.
  took.restart();
  for (int save = 0; save < 10; ++save)
    EXPECT_EQ(TakeLockFile(lock, path, 120000, &fault), LockTaken::HeldByAnother);
  EXPECT_LT(took.elapsed(), 20000) << "no save waits after the stop";
}
