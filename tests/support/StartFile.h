#pragma once
// The worker's side of RunWorkstationsTogether (Workstations.h) and of tests that pause a worker:
// wait until the test writes the file that lets it go on.
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

namespace amb::test {

// False when the file has not come within a minute.
inline bool WaitForFile(const QString& file) {
  QDeadlineTimer deadline(60000);
  while (!QFile::exists(file)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(2);
  }
  return true;
}

}  // namespace amb::test
