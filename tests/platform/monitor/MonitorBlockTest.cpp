// The block the monitor reads this instance's registration from: its lock, and the file of its key.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "DeviceNode.h"
#include "FileFacts.h"
#include "ReadAsUser.h"
#include "SocketFile.h"
#include "platform/host/StopSignals.h"
#include "platform/monitor/MonitorBlock.h"
#include "platform/monitor/MonitorRecord.h"

using namespace amb;

namespace {

// The temporary folder the block's key files go to is the given one while this lives.
class TemporaryFolderAs {
 public:
  explicit TemporaryFolderAs(const QString& folder) : previous_(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", QFile::encodeName(folder));
  }
  ~TemporaryFolderAs() {
    if (previous_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", previous_);
  }
  TemporaryFolderAs(const TemporaryFolderAs&) = delete;
  TemporaryFolderAs& operator=(const TemporaryFolderAs&) = delete;

 private:
  const QByteArray previous_;
};

}  // namespace

// The monitor holds the block's lock while it reads; a registration written meanwhile must wait for
// it, or the monitor could copy out half an old record and half a new one.
TEST(MonitorBlock, RecordWaitsForTheLockTheMonitorHolds) {
  const int32_t id = 0x3A5C0001;
  MonitorBlock block;
  ASSERT_TRUE(block.WriteRecord(id, QByteArray(kMonitorRecordSize, 'A')));

  QSharedMemory monitor;
  monitor.setNativeKey(MonitorBlockKey(id));
  ASSERT_TRUE(monitor.attach(QSharedMemory::ReadOnly));
  QSystemSemaphore lock(MonitorBlockLockKey(id), 1, QSystemSemaphore::Open);
  ASSERT_TRUE(lock.acquire());

  std::thread writer([&] { block.WriteRecord(id, QByteArray(kMonitorRecordSize, 'B')); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const QByteArray whileLocked(static_cast<const char*>(monitor.constData()), kMonitorRecordSize);
  lock.release();
  writer.join();
  const QByteArray afterwards(static_cast<const char*>(monitor.constData()), kMonitorRecordSize);

  EXPECT_EQ(whileLocked, QByteArray(kMonitorRecordSize, 'A'));
  EXPECT_EQ(afterwards, QByteArray(kMonitorRecordSize, 'B'));
}

// Something else than a regular file where the block's key file goes (the temporary folder is
// everybody's): the block is not made, the fault names the file, the reason and what to do, and the
// block's end, which removes its key file, leaves it as it was.
TEST(MonitorBlock, AnOddFileAtTheBlocksKeyIsSaidAndLeftAsItWas) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  // The device a link leads to, in a folder of the test's own beside the temporary one.
  QTemporaryDir nodes;
  const TemporaryFolderAs temporaryFolder(temporary.path());
  const int32_t id = 0x3A5C0002;
  const QString key = MonitorBlockKey(id);
  ASSERT_TRUE(key.startsWith(temporary.path()));
  const QString anyStep = QStringLiteral("(Remove|remove)");
  const struct {
    const char* name;
    std::function<bool(const QString&)> make;
    QString reason;
  } kinds[] = {
      {"a named pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
       QStringLiteral("it is a named pipe (FIFO), not a regular file")},
      {"a device", [](const QString& p) { return test::MakeDeviceNode(p); },
       QStringLiteral("it is a character device, not a regular file")},
      {"a link to a device",
       [&](const QString& p) {
         return test::MakeLinkToDeviceNode(p, nodes.filePath(QStringLiteral("null")));
       },
       QStringLiteral("it is a link")},
      {"a folder", [](const QString& p) { return QDir().mkdir(p); }, QStringLiteral("Is a directory")},
      {"a socket", [](const QString& p) { return test::MakeSocket(p); },
       QStringLiteral("it is a socket, not a regular file")},
      {"a link loop", [](const QString& p) { return QFile::link(p, p); }, QStringLiteral("it is a link")},
      {"a link to nothing",
       [&](const QString& p) { return QFile::link(temporary.filePath(QStringLiteral("gone")), p); },
       QStringLiteral("it is a link")},
      // Only the superuser can give a file to another user.
      {"another user's file, the folder everybody's",
       [&](const QString& p) {
         QFile made(p);
         return made.open(QIODevice::WriteOnly) &&
                ::chown(QFile::encodeName(p).constData(), 65534, 65534) == 0 &&
                ::chmod(QFile::encodeName(temporary.path()).constData(), 01777) == 0;
       },
       QStringLiteral("it is a file of user nobody in %1").arg(temporary.path())},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    if (!kind.make(key)) {
      std::printf("skipped \"%s\": it cannot be made here\n", kind.name);
      QFile::remove(key);
      continue;
    }
    const QByteArray before = test::FileFacts(key);
    {
      MonitorBlock block;
      EXPECT_FALSE(block.WriteRecord(id, QByteArray(kMonitorRecordSize, 'A')));
      EXPECT_TRUE(
          block.Fault().startsWith(QStringLiteral("The monitor's block file %1 cannot be used (").arg(key)))
          << block.Fault().toStdString();
      EXPECT_TRUE(block.Fault().contains(kind.reason)) << block.Fault().toStdString();
      EXPECT_TRUE(block.Fault().contains(QRegularExpression(anyStep))) << block.Fault().toStdString();
    }
    EXPECT_EQ(test::FileFacts(key), before) << "nothing made, changed or removed";
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QFileInfo(key).fileName()})
        << "nothing made beside it";
    if (QFileInfo(key).isDir() && !QFileInfo(key).isSymLink())
      QDir(key).removeRecursively();
    else
      QFile::remove(key);
  }
  // With the file gone the block is made again, and its end removes only the file it made.
  MonitorBlock block;
  EXPECT_TRUE(block.WriteRecord(id, QByteArray(kMonitorRecordSize, 'A')));
  EXPECT_TRUE(block.Fault().isEmpty());
}

// In a temporary folder everybody may write in, what another user made under the keys of the block
// or its lock (the lock's key file, the semaphore under a key file of this user's, the block itself)
// is neither written nor waited on, nor taken away with the block's end: the fault names the key,
// the other user and what to do, and each stays as it was.
TEST(MonitorBlock, AnotherUsersLockOrBlockUnderItsKeysIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file or a semaphore to another user";
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(temporary.path()).constData(), 01777), 0);
  const TemporaryFolderAs temporaryFolder(temporary.path());
  constexpr uid_t kStranger = test::FilesAsNobody::kNobody;
  const int32_t id = 0x3A5C0003;
  // The key file each of Qt's system objects is named by, the only one in the folder.
  const auto keyFile = [&] {
    const QFileInfoList files = QDir(temporary.path()).entryInfoList(QDir::Files);
    return files.size() == 1 ? files.first().filePath() : QString();
  };
  const auto giveAway = [](const QString& key, bool semaphore) {
    const key_t k = ::ftok(QFile::encodeName(key).constData(), 'Q');
    if (semaphore) {
      semid_ds facts{};
      const int sem = ::semget(k, 1, 0);
      if (sem == -1 || ::semctl(sem, 0, IPC_STAT, &facts) != 0) return false;
      facts.sem_perm.uid = kStranger;
      return ::semctl(sem, 0, IPC_SET, &facts) == 0;
    }
    shmid_ds facts{};
    const int shm = ::shmget(k, 0, 0);
    if (shm == -1 || ::shmctl(shm, IPC_STAT, &facts) != 0) return false;
    facts.shm_perm.uid = kStranger;
    return ::shmctl(shm, IPC_SET, &facts) == 0;
  };
  enum class Theirs { LockKeyFile, Semaphore, Block };
  const struct {
    const char* name;
    Theirs theirs;
    QString said;
  } cases[] = {
      {"the lock's key file", Theirs::LockKeyFile,
       QStringLiteral("(it is a file of user nobody in %1, a folder everybody may write in")},
      {"the semaphore under a key file of this user's", Theirs::Semaphore,
       QStringLiteral("(it is user nobody's, under a key in %1, a folder everybody may write in, and another "
                      "user's block lock is not used - Have it removed (ipcrm)")},
      {"the block under a key file of this user's", Theirs::Block,
       QStringLiteral("(it is user nobody's, under a key in %1, a folder everybody may write in, and another "
                      "user's block is not used - Have it removed (ipcrm)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QSystemSemaphore> lock;
    std::unique_ptr<QSharedMemory> block;
    if (c.theirs == Theirs::Block) {
      block = std::make_unique<QSharedMemory>();
      block->setNativeKey(MonitorBlockKey(id));
      ASSERT_TRUE(block->create(kMonitorBlockSize));
      ASSERT_TRUE(giveAway(MonitorBlockKey(id), false));
    } else {
      test::FilesAsNobody theirs(c.theirs == Theirs::LockKeyFile ? kStranger : ::geteuid());
      lock = std::make_unique<QSystemSemaphore>(MonitorBlockLockKey(id), 0, QSystemSemaphore::Create);
    }
    const QString key = keyFile();
    ASSERT_FALSE(key.isEmpty());
    if (c.theirs == Theirs::Semaphore) {
      ASSERT_TRUE(giveAway(key, true));
    }
    const QByteArray before = test::FileFacts(key);
    {
      MonitorBlock mine;
      EXPECT_FALSE(mine.WriteRecord(id, QByteArray(kMonitorRecordSize, 'A')));
      EXPECT_TRUE(mine.Fault().contains(key)) << mine.Fault().toStdString();
      EXPECT_TRUE(mine.Fault().contains(c.said.arg(temporary.path()))) << mine.Fault().toStdString();
    }
    EXPECT_EQ(test::FileFacts(key), before) << "the key file stays";
    EXPECT_EQ(keyFile(), key) << "nothing made beside it";
    if (block) {
      EXPECT_EQ(QByteArray(static_cast<const char*>(block->constData()), kMonitorRecordSize),
                QByteArray(kMonitorRecordSize, '\0'))
          << "nothing written into theirs";
    }
  }
}

// A monitor that holds the block's lock for good (stopped while it copies): a copy that writes its
// record waits for the lock until a stop signal comes, and then ends, the record not written.
TEST(MonitorBlock, AStopEndsTheWaitForALockTheMonitorHoldsForGood) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const TemporaryFolderAs temporaryFolder(temporary.path());
  const int32_t id = 0x3A5C0004;
  QSystemSemaphore monitor(MonitorBlockLockKey(id), 1, QSystemSemaphore::Create);
  ASSERT_TRUE(monitor.acquire());
  const QFileInfoList keys = QDir(temporary.path()).entryInfoList(QDir::Files);
  ASSERT_EQ(keys.size(), 1);
  const int lock = ::semget(::ftok(QFile::encodeName(keys.first().filePath()).constData(), 'Q'), 1, 0);
  ASSERT_NE(lock, -1);
  const pid_t writer = ::fork();
  ASSERT_NE(writer, -1);
  if (writer == 0) {
    host::CatchStopSignals();
    bool written = false;
    {
      // Ends before the process does, taking away the block it made.
      MonitorBlock block;
      written = block.WriteRecord(id, QByteArray(kMonitorRecordSize, 'A'));
    }
    ::_exit(written ? 1 : 0);
  }
  // The stop comes once the writer waits for the lock; the bounds only catch a hang.
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int look = 0; look < 3000; ++look) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  EXPECT_TRUE(waitFor([&] { return ::semctl(lock, 0, GETNCNT) > 0; })) << "the writer never waited";
  ::kill(writer, SIGTERM);
  int status = 0;
  const bool ended = waitFor([&] { return ::waitpid(writer, &status, WNOHANG) == writer; });
  if (!ended) {
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
  }
  EXPECT_TRUE(ended) << "the wait outlived the stop";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the record is not written";
  monitor.release();
}
