#pragma once
// Tells the log writer when its file's name may no longer lead to the file it holds open: the system
// reports a removal, a rename or a replacement of the file or of its folders as it happens, so that a
// line need not look at the name while nothing changed.
#include <QByteArray>
#include <thread>

namespace amb {

class LogFileWatch {
 public:
  LogFileWatch() = default;
  LogFileWatch(const LogFileWatch&) = delete;
  LogFileWatch& operator=(const LogFileWatch&) = delete;
  ~LogFileWatch();

  // Watches the file `name` (as the system spells it) and every folder on its way. False where the
  // system cannot tell this thread in time (no watch left, the file or a folder on its way reached
  // through a link, the notice blocked): the writer then looks at the name before every line.
  bool Start(const QByteArray& name);
  void Stop();
  bool Watching() const { return fd_ >= 0; }

  // Whether the name may lead elsewhere since the last call: something happened to the file or its
  // folders, or the line comes from another thread than the one told. The notice reaches the thread
  // before it returns from the call that made the change, or from any call after another process's.
  bool MayHaveChanged();

 private:
  void Drain() const;

  int fd_ = -1;
  unsigned seen_ = 0;
  std::thread::id thread_;
};

}  // namespace amb
