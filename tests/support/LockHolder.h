#pragma once
// Another process holding a file's lock, as another copy of the program holds its claim or its lock
// file. Start returns once the lock is held; Stop kills the holder and returns once the lock is free
// again: the `flock` that took it is a child of the holder, and may outlive a holder killed early.
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>

namespace amb::test {

class LockHolder {
 public:
  explicit LockHolder(QString path) : path_(std::move(path)) {}
  ~LockHolder() { Stop(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Whether another process could lock the file now.
  static bool Free(const QString& path) {
    return QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-E"),
                                                       QStringLiteral("3"), path, QStringLiteral("true")}) ==
           0;
  }

  // False when the holder could not start or did not take the lock within 30 seconds.
  bool Start() {
    // The lock passes to the sleep, which is the holder itself once the shell has become it.
    holder_.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("exec 9<>\"$0\" && flock 9 && exec sleep 120"), path_});
    if (!holder_.waitForStarted()) return false;
    return WaitUntil(false);
  }

  // False when the lock was still held 30 seconds after the holder was killed.
  bool Stop() {
    if (holder_.state() == QProcess::NotRunning) return true;
    holder_.kill();
    holder_.waitForFinished();
    return WaitUntil(true);
  }

  qint64 ProcessId() const { return holder_.processId(); }

 private:
  bool WaitUntil(bool free) {
    QDeadlineTimer deadline(30000);
    while (Free(path_) != free) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(10);
    }
    return true;
  }

  QString path_;
  QProcess holder_;
};

}  // namespace amb::test
