#pragma once
// The day's log file held open between lines: each line is one write at the file's end, and the file
// is opened again when its name changes or the name no longer leads to it (purged, renamed, replaced).
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <chrono>

namespace amb {

class LogFileAppender {
 public:
  using Clock = std::chrono::steady_clock;
  // How often at most the name is looked at while lines are written, and how many bytes written
  // since the last look are kept to be written again should the look find the file gone.
  static constexpr std::chrono::milliseconds kLookEvery{50};
  static constexpr qsizetype kKeptBytes = 64 * 1024;

  LogFileAppender() = default;
  LogFileAppender(const LogFileAppender&) = delete;
  LogFileAppender& operator=(const LogFileAppender&) = delete;
  ~LogFileAppender();

  // Appends `line`, its line break included, to the file `path` in one write, so that copies writing
  // to one file interleave whole lines; the line is in the file when this returns, whole or not at
  // all (a write that fails part-way is cut back off the file). A file found ending inside a line
  // gets a line break first. When a look at the name finds another file there or none, the lines
  // written since the look before go to the file the name leads to as well. On failure `error` is
  // the system's error number and `reason` its words.
  bool Append(const QString& path, const QByteArray& line, int* error, QString* reason);
  // Lets the file go and forgets the lines kept: for the program's own purge or a new log place.
  void Close();
  // For tests: the clock that decides when the name is looked at next.
  void SetClock(Clock::time_point (*now)()) { now_ = now; }

 private:
  bool Open(const QString& path, int* error, QString* reason);
  bool LookIsDue(qsizetype lineSize) const;
  bool NameLeadsToOpenFile();
  bool Write(const QByteArray& bytes, int* error, QString* reason);
  void CutBack(qint64 written);

  int fd_ = -1;
  QString path_;
  QByteArray name_;  // path_ as the system spells it
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool regular_ = false;  // a device or a pipe has no end to look at nor one to cut back to
  bool torn_ = false;     // the file ended inside a line when it was opened
  Clock::time_point (*now_)() = &Clock::now;
  Clock::time_point lookedAt_{};
  QByteArray kept_;  // the lines written since the name was last looked at
};

}  // namespace amb
