#include "platform/host/StopSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace amb::host {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};

// [0] is read by the event loop, [1] written by the handler.
int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t firstSignal = 0;
// A signal the process was started with ignored (nohup, a service manager) stays ignored: whoever
// started the program asked for it to outlive that signal.
std::array<bool, kStopSignals.size()> inheritedIgnored = {};

void OnSignal(int signal) {
  const int saved = errno;
  if (firstSignal == 0) firstSignal = signal;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

void NoteInheritedIgnored() {
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    struct sigaction current = {};
    inheritedIgnored[i] = sigaction(kStopSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
  }
}

void Install(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kStopSignals.size(); ++i)
    if (!inheritedIgnored[i]) sigaction(kStopSignals[i], &action, nullptr);
}

}  // namespace

void CatchStopSignals() {
  if (pipeEnds[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) return;
  ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
  NoteInheritedIgnored();
  Install(OnSignal);
}

int FirstStopSignal() {
  return firstSignal;
}

StopSignals::StopSignals(std::function<void(int signal)> onStop) : onStop_(std::move(onStop)) {
  CatchStopSignals();
  if (pipeEnds[0] < 0) return;
  // A stop that came before is waiting in the pipe, and is delivered at the first turn of the loop.
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { Deliver(); });
}

StopSignals::~StopSignals() {
  Install(SIG_DFL);
  for (int& end : pipeEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  firstSignal = 0;
}

QString StopSignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return QStringLiteral("SIGTERM");
    case SIGINT:
      return QStringLiteral("SIGINT");
    case SIGHUP:
      return QStringLiteral("SIGHUP");
    default:
      return QStringLiteral("signal %1").arg(signal);
  }
}

void StopSignals::Deliver() {
  char byte = 0;
  if (::read(pipeEnds[0], &byte, 1) != 1) return;
  if (onStop_) onStop_(static_cast<unsigned char>(byte));
}

}  // namespace amb::host
