// Windows larger than their screen: a page that scrolls, lists that give room before buttons do,
// and every window standing on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/ScreenFit.h"

using namespace amb;

namespace {

QRect Room() {
  return QApplication::primaryScreen()->availableGeometry();
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The window's frame within the screen's free room.
void ExpectOnScreen(const QWidget& window) {
  EXPECT_TRUE(Room().contains(window.frameGeometry()))
      << window.frameGeometry().x() << ',' << window.frameGeometry().y() << ' '
      << window.frameGeometry().width() << 'x' << window.frameGeometry().height();
}

class ScreenFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    new QObject(&owner);  // the owner, the program's main window, holds objects of its own
    FitWindowsToScreen(owner);
  }
  QObject owner;
};

// A window placed in pixels at a fixed size: larger than the screen it scrolls, and its controls
// keep their places and sizes in the page.
TEST_F(ScreenFitTest, AFixedWindowLargerThanTheScreenScrollsItsPage) {
  const struct {
    const char* name;
    QSize size;
    bool scrolls;
  } cases[] = {
      {"smaller", Room().size() / 2, false},
      {"taller", {300, Room().height() + 200}, true},
      {"wider and taller", Room().size() + QSize(300, 300), true},
  };
  for (const auto& c : cases) {
    QWidget window;
    window.setFixedSize(c.size);
    auto* button = new QPushButton(QStringLiteral("Save"), &window);
    button->setGeometry(10, c.size.height() - 40, 80, 30);
    window.show();
    Settle();
    auto* area = window.findChild<QScrollArea*>();
    EXPECT_EQ(area != nullptr, c.scrolls) << c.name;
    EXPECT_EQ(NaturalSize(window), c.size) << c.name;
    EXPECT_EQ(button->size(), QSize(80, 30)) << c.name;
    EXPECT_EQ(button->pos(), QPoint(10, c.size.height() - 40)) << c.name;
    EXPECT_TRUE(button->isVisible()) << c.name;
    if (area) {
      EXPECT_EQ(button->parentWidget(), area->widget()) << c.name;
    }
    ExpectOnScreen(window);
  }
}

// A window that may be resized and holds a list gives the list less room rather than scroll.
TEST_F(ScreenFitTest, AResizableWindowShrinksItsListNotItsButtons) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* list = new QTreeWidget(&window);
  auto* button = new QPushButton(QStringLiteral("OK"), &window);
  layout->addWidget(list, 1);
  layout->addWidget(button);
  window.resize(400, Room().height() + 300);
  window.show();
  Settle();
  EXPECT_EQ(window.findChild<QScrollArea*>(), nullptr);
  EXPECT_GE(button->height(), button->sizeHint().height());
  EXPECT_LT(list->height(), Room().height());
  ExpectOnScreen(window);
}

// A main window scrolls its central page under its menu bar; when its owner makes it larger
// again (a larger text) the page grows and the window still fits.
TEST_F(ScreenFitTest, AMainWindowThatGrowsAgainStillFits) {
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("&File"));
  auto* page = new QWidget;
  window.setCentralWidget(page);
  const QSize designed(320, Room().height() + 100);
  window.setFixedSize(designed);
  window.show();
  Settle();
  ASSERT_NE(window.findChild<QScrollArea*>(), nullptr);
  ExpectOnScreen(window);
  SetNaturalSize(window, designed + QSize(80, 100));
  Settle();
  EXPECT_EQ(NaturalSize(window), designed + QSize(80, 100));
  EXPECT_GE(page->width(), 400);
  ExpectOnScreen(window);
}

// A window stored or placed beyond an edge comes back onto the screen whole.
TEST_F(ScreenFitTest, AWindowPlacedOffTheScreenIsMovedOntoIt) {
  const QPoint places[] = {{-500, -500}, {Room().right() - 10, Room().bottom() - 10}, {100, 100}};
  for (const QPoint& place : places) {
    QWidget window;
    window.setFixedSize(200, 150);
    window.move(place);
    window.show();
    Settle();
    ExpectOnScreen(window);
  }
}

// A message box wraps a text wider than the screen itself: its text stays whole in its own label,
// never put in a page that scrolls.
TEST_F(ScreenFitTest, AMessageBoxWiderThanTheScreenWrapsItsOwnText) {
  QString text;
  while (QFontMetrics(QApplication::font()).horizontalAdvance(text) < 2 * Room().width())
    text += QStringLiteral("a library file on a full disk says what to do; ");
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Ambrellis"), text, QMessageBox::Ok);
  box.show();
  Settle();
  EXPECT_EQ(box.findChild<QScrollArea*>(), nullptr);
  const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
  EXPECT_GE(label->width(), 200);
  ExpectOnScreen(box);
}

}  // namespace
