#include "mainwindow/startup/InstanceLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "common/LeftOverLock.h"

namespace amb {

namespace {

// How often, and how long apart, a copy that met another clearing a left-over file looks again.
constexpr int kRaceAttempts = 20;
constexpr unsigned long kRaceWait = 50;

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

}  // namespace

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

InstanceLock::Outcome InstanceLock::Acquire(const QString& folder, const QString& machine) {
  if (lock_ && lock_->isLocked()) return Outcome::Held;
  error_.clear();
  step_.clear();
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
    // What is no lock file is no other copy's.
    if (const LockPathFault fault = WhatStandsInPlaceOfLock(path_); !fault.IsEmpty()) {
      error_ = QStringLiteral("%1 %2").arg(path_, fault.what);
      step_ = fault.step;
      return Outcome::Failed;
    }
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
