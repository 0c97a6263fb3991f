#include "mainwindow/EndWhenIdle.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

namespace amb {

namespace {

// A command pumps events without waiting for them, and a box waits in a loop of its own: only the
// application's loop, idle, waits at the first level.
bool AtRest() {
  return QThread::currentThread()->loopLevel() <= 1 && !QApplication::activeModalWidget();
}

}  // namespace

void EndWhenIdle(QObject* context, std::function<void()> end) {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context,
                                 [context, end, connection] {
                                   if (!AtRest()) return;
                                   QObject::disconnect(*connection);
                                   // Not from within the dispatcher: the next turn of the loop runs it.
                                   QTimer::singleShot(0, context, [context, end] {
                                     if (AtRest()) {
                                       end();
                                       return;
                                     }
                                     EndWhenIdle(context, end);
                                   });
                                 });
}

}  // namespace amb
