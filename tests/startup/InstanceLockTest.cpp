// One copy of the program per user and machine: a living copy's lock holds, whatever is left of
// its file; a lock whose holder is gone does not, nor one that names another host and nobody holds;
// a folder that cannot hold a lock file is told from another copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>

#include "mainwindow/startup/InstanceLock.h"

using namespace amb;

namespace {

const QString kMachine = QStringLiteral("WS01");

QString LockPath(const QTemporaryDir& dir) {
  return dir.filePath(QStringLiteral("ambrellis-ws01.lock"));
}

void WriteLockFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = {}) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  file.close();
  if (modified.isValid()) {
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
}

TEST(InstanceLockTest, ALockWhoseHolderIsGoneDoesNotHold) {
  const struct {
    const char* name;
    QByteArray bytes;
    QDateTime modified;
  } cases[] = {
      {"empty", QByteArray(), {}},
      {"empty and old", QByteArray(), QDateTime(QDate(2020, 1, 1), QTime(0, 0))},
      {"garbage", QByteArray("\x01\x02not a lock\xff"), {}},
      {"half written", QByteArray("12"), {}},
      {"a process that ended",
       QByteArray("2147483646\nambrellis\n") + QSysInfo::machineHostName().toUtf8() + '\n',
       {}},
      // The machine was renamed, or cloned from the one that wrote it.
      {"a process of another host", QByteArray("4242\nambrellis\nHOST-BEFORE-RENAME\n"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    WriteLockFile(LockPath(dir), c.bytes, c.modified);
    InstanceLock next;
    EXPECT_EQ(next.Acquire(dir.path(), kMachine), InstanceLock::Outcome::Held);
    EXPECT_EQ(next.Path(), LockPath(dir));
    InstanceLock another;
    EXPECT_EQ(another.Acquire(dir.path(), kMachine), InstanceLock::Outcome::HeldByAnother)
        << "the new holder's lock holds";
  }
}

TEST(InstanceLockTest, ALivingCopysLockHoldsWhateverIsLeftOfItsFile) {
  for (const QByteArray& left : {QByteArray("unchanged"), QByteArray(), QByteArray("garbage")}) {
    SCOPED_TRACE(left.toStdString());
    QTemporaryDir dir;
    InstanceLock running;
    ASSERT_EQ(running.Acquire(dir.path(), kMachine), InstanceLock::Outcome::Held);
    if (left != "unchanged") WriteLockFile(LockPath(dir), left);
    InstanceLock second;
    EXPECT_EQ(second.Acquire(dir.path(), kMachine), InstanceLock::Outcome::HeldByAnother);
    EXPECT_TRUE(QFile::exists(LockPath(dir)));
  }
}

// A file naming another host is held all the same while a process here has it open (the host name
// changed under a running copy).
TEST(InstanceLockTest, AnotherHostsLockHeldOpenHereHolds) {
  QTemporaryDir dir;
  WriteLockFile(LockPath(dir), "4242\nambrellis\nHOST-BEFORE-RENAME\n");
  const int fd = ::open(QFile::encodeName(LockPath(dir)).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // as a running copy holds its file
  InstanceLock second;
  EXPECT_EQ(second.Acquire(dir.path(), kMachine), InstanceLock::Outcome::HeldByAnother);
  ::close(fd);
}

// Something in the lock file's place that is no lock file is no other copy: the start is refused
// with what the path is and what to do, not as a second copy, and the next start once it is cleared
// takes the lock.
TEST(InstanceLockTest, ALockPathThatIsNoLockFileIsToldFromAnotherCopy) {
  const struct {
    const char* name;
    std::function<void(const QString& lock, const QString& dir)> make;
    const char* said;
    const char* step;
  } cases[] = {
      {"a folder", [](const QString& lock, const QString&) { QDir().mkpath(lock); }, " is a folder",
       "Remove or rename that folder"},
      {"a link that leads nowhere",
       [](const QString& lock, const QString& dir) { QFile::link(dir + QStringLiteral("/gone"), lock); },
       ", which leads nowhere", "Remove the link"},
      // Opened to read its holder, it would wait for a writer for good.
      {"a named pipe",
       [](const QString& lock, const QString&) { ::mkfifo(QFile::encodeName(lock).constData(), 0600); },
       " is a named pipe (FIFO), no plain file", "Remove it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    c.make(LockPath(dir), dir.path());
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir.path(), kMachine), InstanceLock::Outcome::Failed);
    EXPECT_TRUE(lock.Error().startsWith(LockPath(dir))) << lock.Error().toStdString();
    EXPECT_TRUE(lock.Error().endsWith(QLatin1String(c.said))) << lock.Error().toStdString();
    EXPECT_EQ(lock.Step(), QLatin1String(c.step));

    const QFileInfo made(LockPath(dir));
    ASSERT_TRUE(made.isDir() && !made.isSymLink() ? QDir(LockPath(dir)).removeRecursively()
                                                  : QFile::remove(LockPath(dir)));
    InstanceLock next;
    EXPECT_EQ(next.Acquire(dir.path(), kMachine), InstanceLock::Outcome::Held);
  }
}

// The reason is the system's own; running as root, only a path through a regular file is refused.
TEST(InstanceLockTest, AFolderThatCannotHoldTheLockFileFailsWithTheReason) {
  QTemporaryDir dir;
  WriteLockFile(dir.filePath(QStringLiteral("plain-file")), "x");
  const QString folder = dir.filePath(QStringLiteral("plain-file/settings"));
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(folder, kMachine), InstanceLock::Outcome::Failed);
  EXPECT_EQ(lock.Error(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

}  // namespace
