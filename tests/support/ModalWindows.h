#pragma once
// Answers a modal window the code under test opens: `act` runs on it once it shows.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace amb::test {

// The window is found by its object name; an empty name takes the first modal dialog that shows.
inline void OnModalWindow(const QString& name, std::function<void(QDialog&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, name, act = std::move(act)] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!window || (!name.isEmpty() && window->objectName() != name)) return;
    timer->stop();
    timer->deleteLater();
    act(*window);
  });
  timer->start();
}

}  // namespace amb::test
