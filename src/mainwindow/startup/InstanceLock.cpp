#include "mainwindow/startup/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QRegularExpression>

namespace amb {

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
  return lock_->tryLock(0);
}

}  // namespace amb
