#include "mainwindow/startup/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>

namespace amb {

namespace {

// A copy that creates its lock file holds a lock on the open file from a moment after creating it
// until it ends; the file's text follows. A copy that died in between leaves a file that names no
// holder, which the lock file's own stale test never clears.
bool NobodyHoldsOpen(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

bool NamesNoHolder(const QLockFile& lock) {
  qint64 pid = 0;
  QString host;
  QString application;
  return !lock.getLockInfo(&pid, &host, &application);
}

// The time a starting copy may take between creating its file and locking it.
constexpr unsigned long kCreationMoment = 200;

void RemoveWhenLeftOver(QLockFile& lock, const QString& path) {
  if (!QFile::exists(path) || !NamesNoHolder(lock) || !NobodyHoldsOpen(path)) return;
  QThread::msleep(kCreationMoment);
  if (NamesNoHolder(lock) && NobodyHoldsOpen(path)) QFile::remove(path);
}

}  // namespace

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

bool InstanceLock::Acquire(const QString& folder, const QString& machine) {
  if (lock_ && lock_->isLocked()) return true;
  QString name = machine.trimmed().toLower();
  name.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
  QDir().mkpath(folder);
  path_ = QDir(folder).filePath(QStringLiteral("ambrellis-%1.lock").arg(name));
  lock_ = std::make_unique<QLockFile>(path_);
  // A run lasts hours: the lock of a living copy never turns stale by its age, only by the death of
  // the copy that holds it.
  lock_->setStaleLockTime(0);
  RemoveWhenLeftOver(*lock_, path_);
  return lock_->tryLock(0);
}

}  // namespace amb
