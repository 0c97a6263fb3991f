#pragma once
// One running copy of the program per user and machine. Two copies would work the same queues under
// the same workstation name and free each other's locks (a scheduled unattended run overlapping a
// looping one), so a second copy is refused. The lock is a file in the user's settings folder named
// after the machine; the copy holding it keeps it until the process ends, and a copy that died
// leaves a lock the next start recognises as stale, also one it left empty or half written, and one
// naming a copy on another host that nobody here holds open.
#include <QString>
#include <memory>

class QLockFile;

namespace amb {

class InstanceLock {
 public:
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Outcome {
    Held,           // this copy holds the lock now (or held it already)
    HeldByAnother,  // another running copy holds it
    Failed,         // no lock file can be made in the folder, or its place holds no lock file: Error()
                    // says why
  };

  // Takes the lock of `machine` in `folder`.
  Outcome Acquire(const QString& folder, const QString& machine);

  // Why the last Acquire failed, and what the user can do about it (a sentence, or empty).
  const QString& Error() const { return error_; }
  const QString& Step() const { return step_; }

  // The lock file's path once Acquire was asked.
  const QString& Path() const { return path_; }

  // The host the holding copy runs on, as its lock file names it (empty when it names none), once
  // Acquire found the lock held by another.
  const QString& HolderHost() const { return holderHost_; }

 private:
  std::unique_ptr<QLockFile> lock_;
  QString path_;
  QString error_;
  QString step_;
  QString holderHost_;
};

}  // namespace amb
