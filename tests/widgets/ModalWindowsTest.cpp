// The modal windows after a stop: none shows for long, whoever opens it and however.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "common/SharedState.h"
#include "widgets/ModalWindows.h"

using namespace amb;

namespace {

// Counts the times a window showed.
class ShowCounter : public QObject {
 public:
  int shows = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shows;
    return QObject::eventFilter(watched, event);
  }
};

// A window that read its rows (and let the stop in) before it shows is not shown at all.
TEST(ModalWindows, AWindowIsNotShownOnceAStopCame) {
  SharedState state;
  state.Session.EndAfterRun = true;
  QDialog window;
  ShowCounter counter;
  window.installEventFilter(&counter);
  EXPECT_EQ(RunModal(state, window), QDialog::Rejected);
  EXPECT_EQ(counter.shows, 0);
}

// Once the stop has come, each way a modal window can open ends at once as cancelled; a window that
// waits for nobody stays. A window that stayed is closed by the test after a minute.
TEST(ModalWindows, EveryModalWindowOpenedAfterAStopClosesAsCancelled) {
  struct Case {
    const char* name;
    std::function<int(QWidget&)> open;  // the answer, -1 for a window shown without waiting
    bool closes;
  };
  const Case cases[] = {
      {"a dialog run by its exec()",
       [](QWidget&) {
         QDialog d;
         return d.exec();
       },
       true},
      {"a message box",
       [](QWidget& owner) {
         QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                         QMessageBox::Yes | QMessageBox::No, &owner);
         box.exec();
         return box.clickedButton() ? static_cast<int>(box.standardButton(box.clickedButton())) : 0;
       },
       true},
      {"a window shown modal without waiting",
       [](QWidget&) {
         QWidget shown;
         shown.setWindowModality(Qt::ApplicationModal);
         shown.show();
         QElapsedTimer clock;
         clock.start();
         while (shown.isVisible() && clock.elapsed() < 60000) QCoreApplication::processEvents();
         return shown.isVisible() ? 1 : 0;
       },
       true},
  };
  QObject program;
  new QObject(&program);  // the owner, the program's main window, holds objects of its own
  QWidget owner;
  CancelModalWindowsFromNowOn(program);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer clock;
    clock.start();
    QTimer guard;  // a window that stays is closed here, so that the test ends
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (QWidget* left = QApplication::activeModalWidget()) left->close();
    });
    guard.start(60000);
    const int answer = c.open(owner);
    EXPECT_LT(clock.elapsed(), 15000) << "the window waited";
    EXPECT_NE(answer, static_cast<int>(QDialog::Accepted)) << "answered " << answer;
    EXPECT_FALSE(QApplication::activeModalWidget());
  }
}

// A window open when the stop comes closes as cancelled; a stop with no window open changes
// nothing for a window that is not modal.
TEST(ModalWindows, AWindowOpenWhenTheStopComesClosesAndAModelessOneStays) {
  QObject program;
  QWidget modeless;
  modeless.show();
  QDialog open;
  QTimer::singleShot(50, &open, [&program] { CancelModalWindowsFromNowOn(program); });
  QTimer::singleShot(60000, &open, [&open] { open.accept(); });
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(open.exec(), QDialog::Rejected);
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_TRUE(modeless.isVisible());
}

// The guard lasts as long as its owner: later windows wait for their answer again.
TEST(ModalWindows, TheGuardEndsWithItsOwner) {
  {
    QObject program;
    CancelModalWindowsFromNowOn(program);
  }
  QDialog window;
  QTimer::singleShot(200, &window, [&window] { window.accept(); });
  EXPECT_EQ(window.exec(), QDialog::Accepted);
}

}  // namespace
