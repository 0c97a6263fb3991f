// The log file's watch: the system's file notices, each raising a signal at the writing thread.
#include "common/LogFileWatch.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace amb {

namespace {

// Raised by the signal handler at every notice of any watch: a watch compares it with what it saw.
std::atomic<unsigned> noticesSeen{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

void OnNotice(int) {
  noticesSeen.fetch_add(1, std::memory_order_relaxed);
}

// The handler is put in place once, and only where nothing else of the process took the signal.
bool NoticeHandled() {
  static bool handled = false;
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction before {};
    if (::sigaction(SIGIO, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_handler = OnNotice;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    handled = ::sigaction(SIGIO, &action, nullptr) == 0;
  });
  return handled;
}

bool NoticeBlockedHere() {
  sigset_t blocked;
  return ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGIO) == 1;
}

// The absolute path of the folder holding `name`, when no folder on its way is a link (nor spelled
// with "." or ".."): a link on the way could be pointed elsewhere without a notice about any folder
// watched. Empty otherwise.
QByteArray LinkFreeFolder(const QByteArray& name) {
  const int slash = name.lastIndexOf('/');
  QByteArray folder = slash < 0 ? QByteArray() : name.left(slash);
  if (!name.startsWith('/')) {
    char current[PATH_MAX];
    if (!::getcwd(current, sizeof current)) return {};
    folder = slash < 0 ? QByteArray(current) : current + QByteArray("/") + folder;
  }
  if (folder.isEmpty()) folder = QByteArrayLiteral("/");
  char resolved[PATH_MAX];
  if (!::realpath(folder.constData(), resolved) || folder != resolved) return {};
  return folder;
}

}  // namespace

LogFileWatch::~LogFileWatch() {
  Stop();
}

void LogFileWatch::Stop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LogFileWatch::Start(const QByteArray& name) {
  Stop();
  const QByteArray folder = LinkFreeFolder(name);
  struct stat link {};
  if (folder.isEmpty() || ::lstat(name.constData(), &link) != 0 || S_ISLNK(link.st_mode) ||
      !NoticeHandled() || NoticeBlockedHere())
    return false;
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  seen_ = noticesSeen.load(std::memory_order_acquire);
  thread_ = std::this_thread::get_id();
  // The file itself: removed or another file renamed over its name (either changes its count of
  // names), or renamed. Not the folder's other names: a busy folder would raise a notice for each.
  bool watched = ::inotify_add_watch(fd_, name.constData(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF) >= 0;
  // Its folder and every folder above it, renamed or removed.
  for (int end = folder.size(); watched && end > 0; end = folder.lastIndexOf('/', end - 1))
    watched = ::inotify_add_watch(fd_, folder.left(end).constData(),
                                  IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR) >= 0;
  f_owner_ex owner{F_OWNER_TID, ::gettid()};
  const int flags = ::fcntl(fd_, F_GETFL);
  if (!watched || ::fcntl(fd_, F_SETOWN_EX, &owner) != 0 || flags < 0 ||
      ::fcntl(fd_, F_SETFL, flags | O_ASYNC) != 0) {
    Stop();
    return false;
  }
  return true;
}

bool LogFileWatch::MayHaveChanged() {
  if (fd_ < 0 || thread_ != std::this_thread::get_id()) return true;
  const unsigned notices = noticesSeen.load(std::memory_order_acquire);
  if (notices == seen_) return false;
  seen_ = notices;
  Drain();
  return true;
}

// The notices read and dropped, so that they never fill the queue: the caller looks at the name.
void LogFileWatch::Drain() const {
  alignas(inotify_event) char buffer[4096];
  while (::read(fd_, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace amb
