#include "common/EventLoopWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace amb {

void WaitInEventLoop(int milliseconds) {
  if (milliseconds <= 0) return;
  if (!QCoreApplication::instance()) {
    QThread::msleep(static_cast<unsigned long>(milliseconds));
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace amb
