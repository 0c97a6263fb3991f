/*
 * Writes a file whole or not at all. The bytes go into a fresh temporary file beside the target,
 * which takes the target's permissions and is synced, closed and then renamed over the target. Any
 * failure removes the temporary file and leaves the first error's text in *reason.
 */
#include "common/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace amb {

namespace {

QString SystemError(int number) {
  return QString::fromLocal8Bit(std::strerror(number));
}

}  // namespace

bool WriteAllBytes(int fd, const QByteArray& bytes, QString* reason) {
  qint64 written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    // An interrupted write is retried; a write of zero bytes ends the loop as a failure instead of
    // spinning.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = SystemError(errno);
      return false;
    }
    if (n == 0) {
      *reason = QStringLiteral("short write: %1 of %2 bytes")
                    .arg(QString::number(written), QString::number(bytes.size()));
      return false;
    }
    written += n;
  }
  return true;
}

namespace {

// The new file gets the old one's permissions; a first file those a new file gets.
void TakePermissions(int fd, const QByteArray& path) {
  struct stat old {};
  if (::stat(path.constData(), &old) == 0)
    ::fchmod(fd, old.st_mode & 07777);
  else
    ::fchmod(fd, 0644);
}

}  // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason) {
  const QByteArray target = QFile::encodeName(path);
  // mkostemp replaces the six X's, so the temporary file sits in the target's directory and the
  // rename stays within one file system.
  QByteArray aside = target + ".XXXXXX";
  const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
  if (fd < 0) {
    *reason = SystemError(errno);
    return false;
  }
  TakePermissions(fd, target);
  bool whole = WriteAllBytes(fd, bytes, reason);
  if (whole && ::fsync(fd) != 0) {
    *reason = SystemError(errno);
    whole = false;
  }
  // A close error is recorded only when nothing failed earlier, so the first reason is the one
  // kept.
  if (::close(fd) != 0 && whole) {
    *reason = SystemError(errno);
    whole = false;
  }
  if (whole && ::rename(aside.constData(), target.constData()) != 0) {
    *reason = SystemError(errno);
    whole = false;
  }
  if (!whole) ::unlink(aside.constData());
  return whole;
}

}  // namespace amb
