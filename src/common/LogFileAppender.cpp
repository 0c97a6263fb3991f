// The day's log file held open between lines.
#include "common/LogFileAppender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <utility>

#include "common/WholeFile.h"

namespace amb {

namespace {

// Whether the file's last byte is other than a line break: a crash or a full disk left its last line
// without one.
bool EndsInsideALine(int fd, off_t size) {
  char last = 0;
  return size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n';
}

}  // namespace

LogFileAppender::~LogFileAppender() {
  Close();
}

void LogFileAppender::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  name_.clear();
  kept_.clear();
}

// The name is looked at every so often rather than before each line (a system call of its own): a
// purge, a rename or another file in its place is seen within kLookEvery, and the lines written in
// between are kept until then so that none is lost.
bool LogFileAppender::Append(const QString& path, const QByteArray& line, int* error, QString* reason) {
  if (fd_ >= 0 && path != path_) Close();
  QByteArray bytes;
  if (fd_ >= 0 && LookIsDue(line.size()) && !NameLeadsToOpenFile()) {
    bytes = std::exchange(kept_, {});
    Close();
  }
  if (fd_ < 0 && !Open(path, error, reason)) return false;
  bytes.append(line);
  if (!Write(torn_ ? "\r\n" + bytes : bytes, error, reason)) return false;
  torn_ = false;
  kept_.append(bytes);
  return true;
}

bool LogFileAppender::LookIsDue(qsizetype lineSize) const {
  return kept_.size() + lineSize > kKeptBytes || now_() - lookedAt_ >= kLookEvery;
}

bool LogFileAppender::Open(const QString& path, int* error, QString* reason) {
  const QByteArray name = QFile::encodeName(path);
  int fd = -1;
  do {
    fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    *error = errno;
    *reason = SystemError(*error);
    if (fd >= 0) ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  name_ = name;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  regular_ = S_ISREG(info.st_mode);
  // Looked at only where the file is opened: looked at before every line, another copy's line half
  // written (its size grows a page at a time) would read as a torn one.
  torn_ = regular_ && EndsInsideALine(fd, info.st_size);
  lookedAt_ = now_();
  kept_.reserve(kKeptBytes);
  return true;
}

bool LogFileAppender::NameLeadsToOpenFile() {
  struct stat info {};
  const bool same = ::stat(name_.constData(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
  if (same) {
    lookedAt_ = now_();
    kept_.resize(0);  // its room is kept for the next lines
  }
  return same;
}

// One write, so that another copy's lines never come inside it; a write that fails part-way is cut
// back, and the file is opened again for the next line, which looks at the file's end afresh.
bool LogFileAppender::Write(const QByteArray& bytes, int* error, QString* reason) {
  qint64 written = 0;
  if (WriteAllBytes(fd_, bytes, reason, &written, error)) return true;
  CutBack(written);
  Close();
  return false;
}

// The part of the line that was written is taken off the file's end again. Another copy's line
// appended in between would be cut with it, as with any writer that cuts back.
void LogFileAppender::CutBack(qint64 written) {
  struct stat info {};
  if (!regular_ || written == 0 || ::fstat(fd_, &info) != 0 || info.st_size < written) return;
  while (::ftruncate(fd_, info.st_size - written) != 0 && errno == EINTR) {
  }
}

}  // namespace amb
