#include "platform/monitor/MonitorBlock.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/UserFile.h"
#include "platform/host/StopSignals.h"
#include "platform/monitor/MonitorRecord.h"

namespace amb {

namespace {

// How long one look for the block's lock waits before it looks for a stop.
constexpr long kLockLookNs = 100'000'000;

// The file the system's semaphore of a text key is named by, as the monitor's QSystemSemaphore
// names it: the key's letters and its SHA-1, in the temporary folder.
QString SemaphoreKeyFile(const QString& key) {
  QString name = QStringLiteral("qipc_systemsem_");
  for (const QChar c : key)
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) name += c;
  name += QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
  return QDir::tempPath() + u'/' + name;
}

key_t KeyOf(const QString& keyFile) {
  return ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
}

// Why the system's object under the key file, owned and made by the users given, cannot serve:
// another user's in a shared folder is neither written nor waited on.
QString StrangersObject(const QString& keyFile, const QString& what, const ipc_perm& owners) {
  for (const uid_t owner : {owners.uid, owners.cuid}) {
    if (const FileRefusal refusal = StrangersKey(keyFile, owner, what); !refusal.IsEmpty())
      return QStringLiteral("The monitor's %1 under %2 cannot be used (%3)")
          .arg(what, keyFile, refusal.Said());
  }
  return {};
}

// The semaphore under the key file, once it is there, or -1 (with why, where it is another user's).
int SemaphoreOf(const QString& keyFile, QString* fault) {
  const key_t key = KeyOf(keyFile);
  const int id = key == -1 ? -1 : ::semget(key, 1, 0);
  semid_ds facts{};
  if (id == -1 || ::semctl(id, 0, IPC_STAT, &facts) == -1) return -1;
  *fault = StrangersObject(keyFile, QStringLiteral("block lock"), facts.sem_perm);
  return fault->isEmpty() ? id : -1;
}

// Why the block under the key file is not to be written: another user's, which would be handed the
// record (the monitor's log-on among it). Empty where there is none.
QString StrangersBlock(const QString& keyFile) {
  const key_t key = KeyOf(keyFile);
  const int id = key == -1 ? -1 : ::shmget(key, 0, 0);
  shmid_ds facts{};
  if (id == -1 || ::shmctl(id, IPC_STAT, &facts) == -1) return {};
  return StrangersObject(keyFile, QStringLiteral("block"), facts.shm_perm);
}

// Changes the semaphore's count by `change`, undone should the process end meanwhile. A wait for
// the lock looks for a stop every moment: the monitor may hold it for good.
bool ChangeCount(int id, short change) {
  sembuf operation{0, change, SEM_UNDO};
  const timespec moment{0, kLockLookNs};
  for (;;) {
    if (::semtimedop(id, &operation, 1, &moment) == 0) return true;
    if (errno != EAGAIN && errno != EINTR) return false;
    if (host::FirstStopSignal() != 0) return false;
  }
}

}  // namespace

QString MonitorBlockName(int32_t clientId) {
  const QString hex = QString::number(static_cast<uint32_t>(clientId), 16).toUpper();
  return QStringLiteral("Trel_MMFILE_") + hex.rightJustified(8, u'0');
}

QString MonitorBlockKey(int32_t clientId) {
  return QDir::tempPath() + u'/' + MonitorBlockName(clientId);
}

QString MonitorBlockLockKey(int32_t clientId) {
  return MonitorBlockKey(clientId) + QStringLiteral(".lock");
}

MonitorBlock::MonitorBlock() = default;

MonitorBlock::~MonitorBlock() = default;

bool MonitorBlock::Attach(int32_t clientId) {
  if (memory_ && memory_->isAttached() && heldClientId_ == clientId) return true;
  Detach();
  const QString key = MonitorBlockKey(clientId);
  const QString lockFile = SemaphoreKeyFile(MonitorBlockLockKey(clientId));
  // What stands at either key is taken for the key's own file, and removed with the block or its
  // lock: only a regular file of this user's serves.
  for (const auto& [path, what] : {std::pair{key, QStringLiteral("block file")},
                                   std::pair{lockFile, QStringLiteral("block lock file")}}) {
    if (const FileRefusal refusal = LookAtOwnFilePlace(path); !refusal.IsEmpty()) {
      fault_ = QStringLiteral("The monitor's %1 %2 cannot be used (%3)").arg(what, path, refusal.Said());
      return false;
    }
  }
  fault_.clear();
  lock_ = std::make_unique<QSystemSemaphore>(MonitorBlockLockKey(clientId), 1, QSystemSemaphore::Open);
  lockId_ = SemaphoreOf(lockFile, &fault_);
  if (lockId_ == -1) {
    Detach();
    return false;
  }
  // Looked at before it is attached: the last to let go of a block takes it away.
  fault_ = StrangersBlock(key);
  if (!fault_.isEmpty()) {
    Detach();
    return false;
  }
  memory_ = std::make_unique<QSharedMemory>();
  memory_->setNativeKey(key);
  heldClientId_ = clientId;
  if (memory_->attach(QSharedMemory::ReadWrite)) {
    if (memory_->size() >= kMonitorRecordSize) return true;
  } else if (memory_->create(kMonitorBlockSize, QSharedMemory::ReadWrite)) {
    std::memset(memory_->data(), 0, kMonitorBlockSize);
    return true;
  }
  Detach();
  return false;
}

void MonitorBlock::Detach() {
  memory_.reset();
  lock_.reset();
  lockId_ = -1;
}

bool MonitorBlock::WriteRecord(int32_t clientId, const QByteArray& record) {
  if (!Attach(clientId)) return false;
  // The monitor reads the block from another process; under the block's lock it sees either the
  // previous record or this one, never half of each.
  if (!ChangeCount(lockId_, -1)) return false;
  const qsizetype length = std::min(record.size(), memory_->size());
  std::memcpy(memory_->data(), record.constData(), static_cast<size_t>(length));
  ChangeCount(lockId_, 1);
  return true;
}

}  // namespace amb
