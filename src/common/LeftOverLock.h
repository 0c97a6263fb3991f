#pragma once
// Lock files (Qt's QLockFile) that a process left behind: one that died before naming itself in its
// file, or after, or a copy on another host that nobody holds open any more. Such a file is cleared
// at once rather than when it turns stale by its age.
#include <QString>

class QLockFile;

namespace amb {

// Removes the lock file at `path` when nobody holds it open and it names no holder or a holder on
// another host. One naming a process of this host that is gone the lock's own test clears.
void RemoveWhenLeftOver(QLockFile& lock, const QString& path);

// Whether a living process holds the lock file: it holds it open, or it names a process of this
// host that lives, or a process of another host.
bool HeldByLivingCopy(const QLockFile& lock, const QString& path);

// The host the lock file names, or empty.
QString HostNamedIn(const QLockFile& lock);

// The holder the lock file names, as "process <pid> on <host>", or empty when it names none.
QString HolderNamedIn(const QLockFile& lock);

// Something in a lock file's place that no process holds and no lock can be made over: a folder, a
// link, a file that is no plain one or that this user cannot read. Nobody is to be waited for.
struct LockPathFault {
  QString what;  // "is a folder": said of the path
  QString step;  // what the user can do, as a sentence
  bool IsEmpty() const { return what.isEmpty(); }
};
// Empty when the path is free or holds a plain file this user can read.
LockPathFault WhatStandsInPlaceOfLock(const QString& path);

}  // namespace amb
