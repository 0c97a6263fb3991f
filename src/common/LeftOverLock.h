#pragma once
// Lock files (Qt's QLockFile) that a process left behind: one that died before naming itself in its
// file, or after, or a copy on another host that nobody holds open any more. Such a file is cleared
// at once rather than when it turns stale by its age.
#include <QString>

class QLockFile;

namespace amb {

struct LockPathFault;

// Removes the lock file at `path` when nobody holds it open and it names no holder or a holder on
// another host. One naming a process of this host that is gone the lock's own test clears. A left-over
// file this user cannot remove (another user's in a shared folder, one on a read-only mount) is said:
// it is no living copy, and nobody is to be waited for.
LockPathFault RemoveWhenLeftOver(QLockFile& lock, const QString& path);

// Whether a living process holds the lock file: it holds it open, or it names a process of this
// host that lives, or a process of another host.
bool HeldByLivingCopy(const QLockFile& lock, const QString& path);

// The host the lock file names, or empty.
QString HostNamedIn(const QLockFile& lock);

// The holder the lock file names, as "process <pid> on <host>", or empty when it names none.
QString HolderNamedIn(const QLockFile& lock);

// Something in a lock file's place that no process holds and no lock can be made over: a folder, a
// link, a file that is no plain one or that this user cannot read, another user's in a folder others
// may write in (see LookAtStrangers). Nobody is to be waited for.
struct LockPathFault {
  QString what;  // "is a folder": said of the path
  QString step;  // what the user can do, as a sentence
  bool IsEmpty() const { return what.isEmpty(); }
};
// Empty when the path is free or holds a plain file this user can read.
LockPathFault WhatStandsInPlaceOfLock(const QString& path);

enum class LockTaken {
  Held,           // the lock is this process's now
  HeldByAnother,  // a living process held it all the time waited
  Refused,        // something no lock can be made over stands there (the fault says what), or no
                  // lock file can be made (no fault)
  Stopped,        // a stop signal came while it waited
};

// The one way a lock file is taken: what stands at `path` is looked at before the lock opens it (a
// named pipe there would keep the open waiting for good), a left-over file is cleared, and a living
// holder is waited for up to `waitMs`, looking again every moment, until a stop signal comes; a
// process already stopped (saving as it ends) looks once and waits for nobody. The lock of a living
// process never turns stale by its age.
LockTaken TakeLockFile(QLockFile& lock, const QString& path, int waitMs, LockPathFault* fault);

}  // namespace amb
