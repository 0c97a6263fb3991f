#pragma once
// A main window of its own for each test, on a fresh shared state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "common/SharedState.h"
#include "mainwindow/DMMain.h"

namespace amb::test {

class DMMainFixture : public ::testing::Test {
 protected:
  DMMainFixture() : window(state) { state.Ui = &window; }

  // A key typed into a control, passing the window on its way as a real key press does.
  static bool Type(QWidget* target, int key, const QString& text = {},
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    return press.isAccepted();
  }

  static void Click(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }

  SharedState state;
  DMMain window;
};

}  // namespace amb::test
