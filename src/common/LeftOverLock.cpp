// Telling a lock file held by a living process from one left behind, and clearing the latter.
#include "common/LeftOverLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <csignal>

#include "common/EventLoopWait.h"
#include "files/UserFile.h"
#include "files/WholeFile.h"

namespace amb {

namespace {

// A process that creates its lock file holds a lock on the open file from a moment after creating
// it until it ends; the file's text follows. A process that died in between leaves a file that names
// no holder, which the lock file's own stale test clears only by its age.
bool NobodyHoldsOpen(const QString& path) {
  FileRefusal refusal;
  const OpenedFile file = OpenToRead(path, &refusal);
  return file.IsOpen() && ::flock(file.Fd(), LOCK_SH | LOCK_NB) == 0;
}

// How long a look for the lock waits before it looks at the path again.
constexpr int kLockLookMs = 50;

// Removes a left-over lock file, or says why it stays.
LockPathFault Remove(const QString& path) {
  FileRefusal refusal;
  if (RemoveFile(path, &refusal) || refusal.missing) return {};
  if (refusal.strangers) return {refusal.reason.mid(QStringLiteral("it ").size()), refusal.step};
  const int error = refusal.error;
  struct stat facts {};
  const bool others =
      ::lstat(QFile::encodeName(path).constData(), &facts) == 0 && facts.st_uid != ::geteuid();
  return {QStringLiteral("was left by a copy that ended, and cannot be removed (%1)").arg(SystemError(error)),
          others ? QStringLiteral("Ask its owner (user %1) or an administrator to remove it")
                       .arg(UserNameOf(facts.st_uid))
                 : QStringLiteral("Remove it, or name another settings folder with AMBRELLIS_SETTINGS_DIR")};
}

struct Holder {
  bool named = false;
  qint64 pid = 0;
  QString host;
};

Holder HolderOf(const QLockFile& lock) {
  Holder holder;
  QString application;
  holder.named = lock.getLockInfo(&holder.pid, &holder.host, &application);
  return holder;
}

// The lock file's own stale test cannot look at a process of another host, so the lock of a copy
// started before the machine was renamed, or on the image this machine was cloned from, would hold
// for ever. A holder elsewhere that has the file open holds the lock on it.
bool NamesAnotherHost(const Holder& holder) {
  return holder.named && !holder.host.isEmpty() && holder.host != QSysInfo::machineHostName();
}

// The time a process may take between creating its file and locking it.
constexpr unsigned long kCreationMoment = 200;

bool ProcessLives(qint64 pid) {
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// A file naming a process of this host that is gone, which nobody holds open: the lock's own test
// takes it for stale and clears it, or fails where it cannot.
bool LeftByAGoneProcess(const QLockFile& lock, const QString& path) {
  if (!QFileInfo::exists(path) || !NobodyHoldsOpen(path)) return false;
  const Holder holder = HolderOf(lock);
  return holder.named && holder.host == QSysInfo::machineHostName() && !ProcessLives(holder.pid);
}

}  // namespace

LockPathFault RemoveWhenLeftOver(QLockFile& lock, const QString& path) {
  if (!QFileInfo::exists(path) || !WhatStandsInPlaceOfLock(path).IsEmpty() || !NobodyHoldsOpen(path))
    return {};
  const Holder holder = HolderOf(lock);
  if (NamesAnotherHost(holder)) return Remove(path);
  if (holder.named) return {};
  // The moment passes whole, at a stop too: the file may be another copy's, made a moment ago, and a
  // program ending at a stop saves its settings after it.
  QThread::msleep(kCreationMoment);
  if (!HolderOf(lock).named && NobodyHoldsOpen(path)) return Remove(path);
  return {};
}

LockTaken TakeLockFile(QLockFile& lock, const QString& path, int waitMs, LockPathFault* fault) {
  lock.setStaleLockTime(0);
  // A program ending at a stop waits for nobody: its saves are many (each change the run makes on
  // its way to the end), and each would hold the end up while another copy holds the lock.
  const bool stoppedBefore = StopSignalCame();
  const QDeadlineTimer deadline(stoppedBefore ? 0 : waitMs);
  for (;;) {
    *fault = WhatStandsInPlaceOfLock(path);
    if (fault->IsEmpty()) *fault = RemoveWhenLeftOver(lock, path);
    if (!fault->IsEmpty()) return LockTaken::Refused;
    if (lock.tryLock(0)) return LockTaken::Held;
    // The file of a process that is gone, which the lock's own test could not clear, is nobody's.
    if (LeftByAGoneProcess(lock, path)) *fault = Remove(path);
    if (!fault->IsEmpty()) return LockTaken::Refused;
    if (lock.error() != QLockFile::LockFailedError) {
      // Something put in its place after the look.
      *fault = WhatStandsInPlaceOfLock(path);
      return LockTaken::Refused;
    }
    if (deadline.hasExpired()) return LockTaken::HeldByAnother;
    if (!SleepUnlessStopped(kLockLookMs, StopSignalCame)) return LockTaken::Stopped;
  }
}

// A file that names a process of this host that is gone is left over, even where it cannot be
// cleared (a full disk lets the lock file's own clearing make none of its files).
bool HeldByLivingCopy(const QLockFile& lock, const QString& path) {
  if (!NobodyHoldsOpen(path)) return true;
  const Holder holder = HolderOf(lock);
  if (!holder.named) return QFile::exists(path);
  return holder.host != QSysInfo::machineHostName() || ProcessLives(holder.pid);
}

QString HostNamedIn(const QLockFile& lock) {
  const Holder holder = HolderOf(lock);
  return holder.named ? holder.host : QString();
}

QString HolderNamedIn(const QLockFile& lock) {
  const Holder holder = HolderOf(lock);
  if (!holder.named) return {};
  return QStringLiteral("process %1 on %2").arg(QString::number(holder.pid), holder.host);
}

LockPathFault WhatStandsInPlaceOfLock(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0) return {};
  // Another user's file in a shared folder is no copy of this user's: neither waited for, cleared
  // nor replaced. The reason is said of the file ("it is …"); the fault says it of the path.
  if (const FileRefusal strange = LookAtStrangers(path, FileUse::Lock); !strange.IsEmpty())
    return {strange.reason.mid(QStringLiteral("it ").size()), strange.step};
  if (S_ISLNK(info.st_mode)) {
    const QString target = QFileInfo(path).symLinkTarget();
    const bool leads = ::stat(name.constData(), &info) == 0;
    return {leads ? QStringLiteral("is a link to %1").arg(target)
                  : QStringLiteral("is a link to %1, which leads nowhere").arg(target),
            QStringLiteral("Remove the link")};
  }
  if (S_ISDIR(info.st_mode))
    return {QStringLiteral("is a folder"), QStringLiteral("Remove or rename that folder")};
  if (!S_ISREG(info.st_mode))
    return {QStringLiteral("is %1, no plain file").arg(KindOfFile(info.st_mode)),
            QStringLiteral("Remove it")};
  if (::access(name.constData(), R_OK) != 0)
    return {QStringLiteral("cannot be read (%1)").arg(SystemError(errno)),
            QStringLiteral("Give this user the right to read it, or remove it")};
  return {};
}

}  // namespace amb
