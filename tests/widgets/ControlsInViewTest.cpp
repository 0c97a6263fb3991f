// The check that a window's buttons and status strip are in view, tried on the shapes it must catch
// and on their sound twins: a button scrolled away in a strip whose bars are off, a command below a
// scrolled page's fields scrolled away, a status cut by its frame, a button beyond the screen; a
// lookup button beside a field that scrolls with it is in view once scrolled to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>

#include "ControlsInView.h"
#include "WindowShapes.h"

using namespace amb;

namespace {

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A page of 300x800 in a scroll area of 300x200 at the top of the window, scrolled to its top.
QWidget* ScrolledPage(QWidget& window, Qt::ScrollBarPolicy bars = Qt::ScrollBarAsNeeded) {
  auto* area = new QScrollArea(&window);
  area->setGeometry(0, 0, 320, 200);
  area->setVerticalScrollBarPolicy(bars);
  auto* page = new QWidget;
  page->setMinimumSize(300, 800);
  area->setWidget(page);
  return page;
}

TEST(ControlsInView, FindEachShapeAndPassItsSoundTwin) {
  const test::WindowShape shapes[] = {
      {"a button in a strip whose bars are off", "Save",
       [](QWidget& window, bool wrong) {
         QWidget* strip = ScrolledPage(window, Qt::ScrollBarAlwaysOff);
         (new QPushButton(QStringLiteral("Save"), strip))->setGeometry(10, wrong ? 700 : 100, 80, 30);
       }},
      {"a command below a scrolled page's fields", "Save",
       [](QWidget& window, bool wrong) {
         QWidget* page = ScrolledPage(window);
         (new QLineEdit(page))->setGeometry(10, 10, 200, 24);
         (new QLineEdit(page))->setGeometry(10, wrong ? 400 : 760, 200, 24);
         (new QPushButton(QStringLiteral("Save"), page))->setGeometry(10, 700, 80, 30);
       }},
      {"a status cut by its frame", "LabelStatus",
       [](QWidget& window, bool wrong) {
         auto* frame = new QWidget(&window);
         frame->setObjectName(QStringLiteral("Frame"));
         frame->setGeometry(0, 220, 400, 60);
         auto* status = new QLabel(QStringLiteral("Ready"), frame);
         status->setObjectName(QStringLiteral("LabelStatus"));
         status->setGeometry(10, 10, 380, wrong ? 80 : 40);
       }},
      {"a button beyond the screen", "the screen",
       [](QWidget& window, bool wrong) {
         (new QPushButton(QStringLiteral("Exit"), &window))->setGeometry(300, 250, 80, 30);
         const QRect screen = window.screen()->availableGeometry();
         window.move(screen.right() + 1 - (wrong ? 340 : 420), screen.top() + 40);
       }},
  };
  test::ExpectEachShapeFoundAndItsTwinSound(shapes, test::ControlsOutOfView);
}

// A lookup button beside a field of a scrolled page scrolls with its field: scrolled away, a
// scroll bar brings it into view.
TEST(ControlsInView, AButtonBesideAFieldScrollsWithIt) {
  QWidget window;
  window.resize(400, 300);
  QWidget* page = ScrolledPage(window);
  (new QLineEdit(page))->setGeometry(10, 700, 200, 24);
  (new QPushButton(QStringLiteral("..."), page))->setGeometry(220, 700, 24, 24);
  window.show();
  Settle();
  EXPECT_TRUE(test::ControlsOutOfView(window).isEmpty())
      << test::ControlsOutOfView(window).join(u'\n').toStdString();
}

}  // namespace
