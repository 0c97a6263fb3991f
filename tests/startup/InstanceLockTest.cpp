// One copy of the program per user and machine: a living copy's lock holds, whatever is left of
// its file; a lock whose holder is gone does not.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    WriteLockFile(LockPath(dir), c.bytes, c.modified);
    InstanceLock next;
    EXPECT_TRUE(next.Acquire(dir.path(), kMachine));
    EXPECT_EQ(next.Path(), LockPath(dir));
    InstanceLock another;
    EXPECT_FALSE(another.Acquire(dir.path(), kMachine)) << "the new holder's lock holds";
  }
}

TEST(InstanceLockTest, ALivingCopysLockHoldsWhateverIsLeftOfItsFile) {
  for (const QByteArray& left : {QByteArray("unchanged"), QByteArray(), QByteArray("garbage")}) {
    SCOPED_TRACE(left.toStdString());
    QTemporaryDir dir;
    InstanceLock running;
    ASSERT_TRUE(running.Acquire(dir.path(), kMachine));
    if (left != "unchanged") WriteLockFile(LockPath(dir), left);
    InstanceLock second;
    EXPECT_FALSE(second.Acquire(dir.path(), kMachine));
    EXPECT_TRUE(QFile::exists(LockPath(dir)));
  }
}

}  // namespace
