#include "files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "files/UserFile.h"

namespace amb {

QString SystemError(int number) {
  return QString::fromLocal8Bit(std::strerror(number));
}

bool WriteAllBytes(int fd, const QByteArray& bytes, QString* reason, qint64* written, int* error) {
  qint64 done = 0;
  const auto fail = [&](int number, const QString& why) {
    *reason = why;
    if (error) *error = number;
    if (written) *written = done;
    return false;
  };
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int number = errno;
      return fail(number, SystemError(number));
    }
    if (n == 0)
      return fail(EIO, QStringLiteral("short write: %1 of %2 bytes")
                           .arg(QString::number(done), QString::number(bytes.size())));
    done += n;
  }
  if (written) *written = done;
  return true;
}

namespace {

// A file nobody may write, or this user may not, was made so and is kept. The mode is asked as well
// as the system, which lets the superuser write any file. `step` gets what the user can do.
bool ReadOnly(const QByteArray& path, QString* step) {
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) return false;
  const bool writeBits = (info.st_mode & 0222) != 0;
  if (writeBits && ::access(path.constData(), W_OK) == 0) return false;
  *step = writeBits && errno == EROFS ? QStringLiteral("Mount its file system read-write to have it replaced")
                                      : QStringLiteral("Let this user write it to have it replaced");
  return true;
}

}  // namespace

// The save file writes beside the file a link leads to, gives a first file the mode the user's umask
// leaves and a file that was there its mode, and takes the old one's place only once it is whole.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason, QString* step) {
  if (const FileRefusal refusal = LookBeforeReplacing(path); !refusal.IsEmpty()) {
    *reason = refusal.reason;
    if (step) *step = refusal.step;
    return false;
  }
  if (QString readOnlyStep; ReadOnly(QFile::encodeName(path), &readOnlyStep)) {
    *reason = QStringLiteral("the file is read-only");
    if (step) *step = readOnlyStep;
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    *reason = file.errorString();
    return false;
  }
  if (!WriteAllBytes(file.handle(), bytes, reason)) {
    file.cancelWriting();
    return false;
  }
  if (::fsync(file.handle()) != 0) {
    *reason = SystemError(errno);
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    *reason = file.errorString();
    return false;
  }
  return true;
}

QString WhyNoFileCanBeMade(const QString& path, int* error) {
  int unused = 0;
  int& number = error ? *error : unused;
  number = 0;
  QByteArray probe = QFile::encodeName(path) + ".XXXXXX";
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) {
    number = errno;
    return SystemError(number);
  }
  const QByteArray line = QByteArray::number(::getpid()) + '\n';
  QString reason;
  if (!WriteAllBytes(fd, line, &reason))
    number = errno;
  else if (::fsync(fd) != 0)
    reason = SystemError(number = errno);
  ::close(fd);
  ::unlink(probe.constData());
  return reason;
}

}  // namespace amb
