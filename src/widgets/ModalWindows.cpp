// Keeps the modal windows from waiting once the program was asked to end.
#include "widgets/ModalWindows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "common/CancelFlag.h"
#include "common/UiPort.h"
#include "platform/host/StopSignals.h"

namespace amb {

namespace {

void CloseAsCancelled(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window))
    dialog->reject();
  else
    window.close();
}

// Watches every window that shows. A dialog's exec() shows it before it enters its own loop, where
// a close made during the show would be lost: the close waits for that loop's first turn.
class ModalWindowCloser : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* window = static_cast<QWidget*>(watched);
      if (window->isWindow() && window->isModal()) {
        QPointer<QWidget> shown(window);
        QTimer::singleShot(0, window, [shown] {
          if (shown && shown->isVisible()) CloseAsCancelled(*shown);
        });
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

void CloseModalWindowsOpenNow() {
  QWidget* closed = nullptr;
  while (QWidget* window = QApplication::activeModalWidget()) {
    if (window == closed) break;  // it would not close
    closed = window;
    CloseAsCancelled(*window);
  }
}

}  // namespace

int RunModal(const SharedState& state, QDialog& window) {
  // A stop that came while the window read its rows without pumping waits in the event loop: it is
  // handed on first, so that it finds the command in hand and the window is not shown.
  if (host::FirstStopSignal() != 0 && state.Ui) state.Ui->PumpEvents();
  if (StopRequested(state)) return QDialog::Rejected;
  return window.exec();
}

void CancelModalWindowsFromNowOn(QObject& owner) {
  // Found by its name: a class without its own meta-object would match any child.
  const QString name = QStringLiteral("ModalWindowCloser");
  auto* application = QCoreApplication::instance();
  if (application && !owner.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
    auto* closer = new ModalWindowCloser(&owner);
    closer->setObjectName(name);
    application->installEventFilter(closer);
  }
  CloseModalWindowsOpenNow();
}

}  // namespace amb
