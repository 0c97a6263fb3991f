#include "mainwindow/startup/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>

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

// The lock file's own stale test cannot look at a process of another host, so the lock of a copy
// started before the machine was renamed, or on the image this machine was cloned from, would hold
// for ever. A holder elsewhere that has the file open holds the lock on it.
bool NamesAnotherHost(const QLockFile& lock) {
  qint64 pid = 0;
  QString host;
  QString application;
  return lock.getLockInfo(&pid, &host, &application) && !host.isEmpty() &&
         host != QSysInfo::machineHostName();
}

// The time a starting copy may take between creating its file and locking it.
constexpr unsigned long kCreationMoment = 200;
// How often, and how long apart, a copy that met another clearing a left-over file looks again.
constexpr int kRaceAttempts = 20;
constexpr unsigned long kRaceWait = 50;

void RemoveWhenLeftOver(QLockFile& lock, const QString& path) {
  if (!QFile::exists(path) || !NobodyHoldsOpen(path)) return;
  if (NamesAnotherHost(lock)) {
    QFile::remove(path);
    return;
  }
  if (!NamesNoHolder(lock)) return;
  QThread::msleep(kCreationMoment);
  if (NamesNoHolder(lock) && NobodyHoldsOpen(path)) QFile::remove(path);
}

QString SystemError(int number) {
  return QString::fromLocal8Bit(std::strerror(number));
}

// Why a lock file cannot be made in `folder`, in the system's words: a file is made and written
// there as a lock file is (a full disk still lets an empty file be made).
QString WhyNoLockFile(const QString& folder, const QString& path) {
  if (!QFileInfo(folder).isDir()) {
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) return SystemError(errno);
    ::rmdir(QFile::encodeName(folder).constData());
  }
  const QByteArray probe = QFile::encodeName(path + QStringLiteral(".probe"));
  const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return SystemError(errno);
  const QByteArray line = QByteArray::number(::getpid()) + '\n';
  const bool written =
      ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size() && ::fsync(fd) == 0;
  const int writeError = errno;
  ::close(fd);
  ::unlink(probe.constData());
  if (!written) return SystemError(writeError);
  return QStringLiteral("the lock file cannot be written");
}

bool ProcessLives(qint64 pid) {
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// A copy holds the lock while it has the file open, and names itself in it a moment after creating
// it; a file that names a process of this host that is gone is left over, even where it cannot be
// cleared (a full disk lets the lock file's own clearing make none of its files).
bool HeldByLivingCopy(const QLockFile& lock, const QString& path) {
  if (!NobodyHoldsOpen(path)) return true;
  qint64 pid = 0;
  QString host;
  QString application;
  if (!lock.getLockInfo(&pid, &host, &application)) return QFile::exists(path);
  return host != QSysInfo::machineHostName() || ProcessLives(pid);
}

QString HostNamedIn(const QLockFile& lock) {
  qint64 pid = 0;
  QString host;
  QString application;
  return lock.getLockInfo(&pid, &host, &application) ? host : QString();
}

}  // namespace

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

InstanceLock::Outcome InstanceLock::Acquire(const QString& folder, const QString& machine) {
  if (lock_ && lock_->isLocked()) return Outcome::Held;
  error_.clear();
  holderHost_.clear();
  QString name = machine.trimmed().toLower();
  name.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
  QDir().mkpath(folder);
  path_ = QDir(folder).filePath(QStringLiteral("ambrellis-%1.lock").arg(name));
  lock_ = std::make_unique<QLockFile>(path_);
  // A run lasts hours: the lock of a living copy never turns stale by its age, only by the death of
  // the copy that holds it.
  lock_->setStaleLockTime(0);
  // Copies started together both find a left-over file: while one clears it and makes its own, the
  // other finds the file held by nobody, or gone, for a moment; it looks again until one of them
  // holds the lock.
  for (int attempt = 0;; ++attempt) {
    RemoveWhenLeftOver(*lock_, path_);
    if (lock_->tryLock(0)) return Outcome::Held;
    if (lock_->error() != QLockFile::LockFailedError) break;
    if (HeldByLivingCopy(*lock_, path_)) {
      holderHost_ = HostNamedIn(*lock_);
      return Outcome::HeldByAnother;
    }
    if (attempt == kRaceAttempts) break;
    QThread::msleep(kRaceWait);
  }
  error_ = WhyNoLockFile(folder, path_);
  return Outcome::Failed;
}

}  // namespace amb
