#pragma once
// The named shared block through which the monitor reads this instance's registration record.
//
// The block is a QSharedMemory of 1,024 bytes. Its name is "Trel_MMFILE_" followed by the client id
// as 8 upper-case hexadecimal digits. Qt on this platform keys shared memory by a file path (System V
// shared memory, ftok of the path with project id 'Q', mode 0600), so the native key is that name
// inside the temporary folder (QDir::tempPath(), i.e. $TMPDIR or /tmp): a monitor opens the block
// with QSharedMemory::setNativeKey(MonitorBlockKey(clientId)) or the same ftok/shmget pair.
//
// The block stays attached for as long as this object lives: it exists while anyone holds it, and
// the monitor may read it at any time while this instance runs.
//
// A block under a native key has no lock of its own, so the block's lock is a system semaphore of
// its own key, MonitorBlockLockKey(clientId) (QSystemSemaphore, initial count 1). The record is
// written only while holding it; a monitor that holds it while it copies the record never sees half
// of one. The wait for it ends at a stop signal.
//
// The temporary folder is everybody's: a file at either key, or a semaphore under the lock's key,
// that another user made there is not used (see LookAtStrangers), nor waited on.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QSharedMemory;
class QSystemSemaphore;

namespace amb {

// "Trel_MMFILE_0012ABCD"
QString MonitorBlockName(int32_t clientId);
// The native key of the block: its name inside the temporary folder.
QString MonitorBlockKey(int32_t clientId);
// The key of the block's lock: the block's native key followed by ".lock".
QString MonitorBlockLockKey(int32_t clientId);

class MonitorBlock {
 public:
  MonitorBlock();
  ~MonitorBlock();
  MonitorBlock(const MonitorBlock&) = delete;
  MonitorBlock& operator=(const MonitorBlock&) = delete;

  // Writes the record at the start of the client's block. The block is opened when it exists and
  // created zero-filled when not; once held it is reused as it is, so bytes beyond the record keep
  // what they hold. False when the block can be neither opened nor created.
  // False as well when something else than a regular file of this user's stands at the block's key
  // or its lock's (a named pipe, a device, a socket, a folder, a link, another user's file): the
  // block's end would remove it, so it is left alone; and when a stop signal came while it waited
  // for the lock.
  bool WriteRecord(int32_t clientId, const QByteArray& record);

  // Why the block's key cannot serve, naming the file, the reason and what to do; empty while it can.
  const QString& Fault() const { return fault_; }

 private:
  bool Attach(int32_t clientId);
  void Detach();

  std::unique_ptr<QSharedMemory> memory_;
  std::unique_ptr<QSystemSemaphore> lock_;  // makes the lock, and takes it away when it made it
  int lockId_ = -1;                         // the lock's semaphore, waited on a moment at a time
  int32_t heldClientId_ = 0;
  QString fault_;
};

}  // namespace amb
