#include "mainwindow/startup/InstanceLock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <cerrno>

#include "common/EventLoopWait.h"
#include "common/LeftOverLock.h"
#include "files/WholeFile.h"

namespace amb {

namespace {

// How often, and how long apart, a copy that met another clearing a left-over file looks again.
constexpr int kRaceAttempts = 20;
constexpr int kRaceWait = 50;

// Why a lock file cannot be made in `folder`, in the system's words: a file is made and written
// there as a lock file is (a full disk still lets an empty file be made).
QString WhyNoLockFile(const QString& folder, const QString& path) {
  if (!QFileInfo(folder).isDir()) {
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) return SystemError(errno);
    ::rmdir(QFile::encodeName(folder).constData());
  }
  const QString why = WhyNoFileCanBeMade(path);
  return why.isEmpty() ? QStringLiteral("the lock file cannot be written") : why;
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
  // Copies started together both find a left-over file: while one clears it and makes its own, the
  // other finds the file held by nobody, or gone, for a moment; it looks again until one of them
  // holds the lock. A run lasts hours: the lock of a living copy never turns stale by its age.
  for (int attempt = 0;; ++attempt) {
    LockPathFault fault;
    const LockTaken taken = TakeLockFile(*lock_, path_, 0, &fault);
    if (taken == LockTaken::Held) return Outcome::Held;
    // What is no lock file is no other copy's.
    if (!fault.IsEmpty()) {
      error_ = QStringLiteral("%1 %2").arg(path_, fault.what);
      step_ = fault.step;
      return Outcome::Failed;
    }
    if (taken != LockTaken::HeldByAnother) break;
    if (HeldByLivingCopy(*lock_, path_)) {
      holderHost_ = HostNamedIn(*lock_);
      return Outcome::HeldByAnother;
    }
    if (attempt == kRaceAttempts) break;
    // A stop cuts the pause short: the looks left take no time, and the start ends after them.
    SleepUnlessStopped(kRaceWait, StopSignalCame);
  }
  error_ = WhyNoLockFile(folder, path_);
  return Outcome::Failed;
}

}  // namespace amb
