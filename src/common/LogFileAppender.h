#pragma once
// The day's log file held open between lines: each line is one write at the file's end, and the file
// is opened again when its name changes or the name no longer leads to it (purged, renamed, replaced),
// which the file's watch tells without a look at the name for every line.
#include <sys/types.h>

#include <QByteArray>
#include <QString>

#include "common/LogFileWatch.h"
#include "files/UserFile.h"

namespace amb {

class LogFileAppender {
 public:
  LogFileAppender() = default;
  LogFileAppender(const LogFileAppender&) = delete;
  LogFileAppender& operator=(const LogFileAppender&) = delete;
  ~LogFileAppender();

  // Appends `line`, its line break included, to the file `path` in one write, so that copies writing
  // to one file interleave whole lines; the line is in the file when this returns, whole or not at
  // all (a write that fails part-way is cut back off the file). A file found ending inside a line
  // gets a line break first. On failure `fault` says why: the system's number and words, and where the
  // file was not opened, what the user can do.
  bool Append(const QString& path, const QByteArray& line, FileRefusal* fault);
  void Close();

 private:
  bool Open(const QString& path, FileRefusal* fault);
  bool NameLeadsToOpenFile() const;
  void CutBack(qint64 written);

  int fd_ = -1;
  QString path_;
  QByteArray name_;  // path_ as the system spells it
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool regular_ = false;  // a device or a pipe has no end to look at nor one to cut back to
  bool torn_ = false;     // the file ended inside a line when it was opened
  LogFileWatch watch_;
};

}  // namespace amb
