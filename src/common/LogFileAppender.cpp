// The day's log file held open between lines.
#include "common/LogFileAppender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "files/UserFile.h"
#include "files/WholeFile.h"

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
  watch_.Stop();
  path_.clear();
  name_.clear();
}

bool LogFileAppender::Append(const QString& path, const QByteArray& line, FileRefusal* fault) {
  // The name is looked at, not only the open file, whenever the watch saw a change (or cannot watch):
  // a purge, a rename or another file in its place is seen by the next line.
  if (fd_ >= 0 && (path != path_ || (watch_.MayHaveChanged() && !NameLeadsToOpenFile()))) Close();
  if (fd_ < 0 && !Open(path, fault)) return false;
  qint64 written = 0;
  *fault = {};
  const bool whole = torn_ ? WriteAllBytes(fd_, "\r\n" + line, &fault->reason, &written, &fault->error)
                           : WriteAllBytes(fd_, line, &fault->reason, &written, &fault->error);
  if (whole) {
    torn_ = false;
    return true;
  }
  CutBack(written);
  // Opened again for the next line, which looks at the file's end afresh.
  Close();
  return false;
}

bool LogFileAppender::Open(const QString& path, FileRefusal* fault) {
  const QByteArray name = QFile::encodeName(path);
  bool regular = false;
  OpenedFile file = OpenToAppend(path, fault, &regular);
  if (!file.IsOpen()) return false;
  struct stat info {};
  ::fstat(file.Fd(), &info);
  const int fd = file.Release();
  fd_ = fd;
  path_ = path;
  name_ = name;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  regular_ = regular;
  // Looked at only where the file is opened: looked at before every line, another copy's line half
  // written (its size grows a page at a time) would read as a torn one.
  torn_ = regular_ && EndsInsideALine(fd, info.st_size);
  // A change between the opening and the watch's start is seen by the look after it; where the name
  // already leads elsewhere, the next line looks again, and opens the file there.
  if (watch_.Start(name_) && !NameLeadsToOpenFile()) watch_.Stop();
  return true;
}

bool LogFileAppender::NameLeadsToOpenFile() const {
  struct stat info {};
  return ::stat(name_.constData(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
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
