#pragma once
// A program a test starts meets the stop signals as a program of a session does, whatever the test
// itself was started with: a test run as a background job ignores SIGINT, and the program keeps a
// stop signal it was started with ignored.
#include <QProcess>
#include <csignal>

namespace amb::test {

inline void WithDefaultStopSignals(QProcess& process) {
  process.setChildProcessModifier([] {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_DFL);
  });
}

}  // namespace amb::test
