// Windows larger than their screen: a page that scrolls, lists that give room before buttons do,
// and every window standing on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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

// Where a control stands in the part of its window the window shows: every frame around it holds
// it whole. A control in a scrolled page reaches only as far as the page's view.
bool InView(const QWidget& control) {
  const QWidget* window = control.window();
  QRect place(control.mapTo(window, QPoint(0, 0)), control.size());
  for (const QWidget* frame = control.parentWidget(); frame && frame != window; frame = frame->parentWidget())
    if (!QRect(frame->mapTo(window, QPoint(0, 0)), frame->size()).contains(place)) return false;
  return control.isVisible() && window->rect().contains(place);
}

// A key as the window system gives it: to the control with the focus, or the window without one.
void Press(QWidget& window, int key, const QString& text = {}) {
  QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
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
    // Shown is not reached: the page scrolls until the button is in view.
    if (area) {
      EXPECT_EQ(button->parentWidget(), area->widget()) << c.name;
      area->ensureWidgetVisible(button);
      Settle();
    }
    EXPECT_TRUE(InView(*button)) << c.name;
    ExpectOnScreen(window);
  }
}

// A window taller than its screen, placed in pixels or laid out in a column, with a field, a list
// and, below them, its buttons and status: the field keeps the focus and the keys, Tab goes on as
// before, and the buttons and status stay in view while the list scrolls.
class KeysWindow : public QWidget {
 public:
  explicit KeysWindow(bool laidOut) {
    field = new QLineEdit(this);
    list = new QTreeWidget(this);
    ok = new QPushButton(QStringLiteral("OK"), this);
    status = new QLabel(QStringLiteral("Ready"), this);
    const int tall = Room().height() + 300;
    if (laidOut) {
      auto* column = new QVBoxLayout(this);
      column->addWidget(field);
      column->addWidget(list, 1);
      column->addWidget(ok);
      column->addWidget(status);
      list->setMinimumHeight(tall);
      setFixedSize(400, tall + 120);
    } else {
      setFixedSize(400, tall + 120);
      field->setGeometry(10, 10, 200, 24);
      list->setGeometry(10, 40, 380, tall);
      ok->setGeometry(300, tall + 50, 80, 30);
      status->setGeometry(10, tall + 90, 300, 20);
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    pressed << event->key();
    QWidget::keyPressEvent(event);
  }
  QLineEdit* field;
  QTreeWidget* list;
  QPushButton* ok;
  QLabel* status;
  QList<int> pressed;
};

TEST_F(ScreenFitTest, AScrolledWindowKeepsItsFocusKeysAndButtonsInView) {
  for (const bool laidOut : {false, true}) {
    SCOPED_TRACE(laidOut ? "laid out" : "placed");
    KeysWindow window(laidOut);
    window.field->setFocus();
    window.show();
    Settle();
    auto* area = window.findChild<QScrollArea*>(QStringLiteral("ScreenFitArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.focusWidget(), window.field);
    Press(window, Qt::Key_J, QStringLiteral("J"));
    EXPECT_EQ(window.field->text(), QStringLiteral("J"));
    Press(window, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), window.list);
    EXPECT_TRUE(InView(*window.ok));
    EXPECT_TRUE(InView(*window.status));
    EXPECT_TRUE(area->isAncestorOf(window.list));
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    ExpectOnScreen(window);
  }
}

// A window without a control that takes the focus (a help that turns its pages with PgDn) has
// the keys itself.
TEST_F(ScreenFitTest, AScrolledWindowWithoutFieldsHasTheKeysItself) {
  KeysWindow window(false);
  window.field->setFocusPolicy(Qt::NoFocus);
  window.list->setFocusPolicy(Qt::NoFocus);
  window.ok->setFocusPolicy(Qt::NoFocus);
  window.show();
  Settle();
  ASSERT_NE(window.findChild<QScrollArea*>(QStringLiteral("ScreenFitArea")), nullptr);
  Press(window, Qt::Key_PageDown);
  EXPECT_EQ(window.pressed, QList<int>{Qt::Key_PageDown});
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

// A box of many paragraphs (a fault in each of many libraries) taller than the screen shows the
// first ones, and the whole text in its details; its buttons stay on the screen. So does a box whose
// text reads like markup, shown as the words it showed, and a box that had details of its own, which
// follow the whole text.
TEST_F(ScreenFitTest, AMessageBoxTallerThanTheScreenKeepsItsButtonsOnIt) {
  QStringList paragraphs;
  for (int i = 1; i <= 40; ++i)
    paragraphs << QStringLiteral(
                      "Error: Library LIB%1 cannot be written - its file is on a full disk; the "
                      "command did no more in that library: free room on that disk and run again")
                      .arg(i);
  const QString plain = paragraphs.join(QStringLiteral("\n\n"));
  const QString details = QStringLiteral("Statement: UPDATE DOCSADM.PROFILE SET ...");
  const struct {
    const char* name;
    QString text;
    QString details;
    QString wholeText;  // as the details hold it
  } cases[] = {
      {"paragraphs", plain, {}, plain},
      {"paragraphs broken as markup", paragraphs.join(QStringLiteral("<br><br>")), {}, plain},
      {"paragraphs with details of the box's own", plain, details, plain + QStringLiteral("\n\n") + details},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ambrellis"), c.text, QMessageBox::Ok);
    box.setDetailedText(c.details);
    box.show();
    Settle();
    ExpectOnScreen(box);
    EXPECT_TRUE(InView(*box.button(QMessageBox::Ok)));
    EXPECT_EQ(box.detailedText(), c.wholeText);
    EXPECT_TRUE(box.text().startsWith(paragraphs.first()));
    EXPECT_LT(box.text().size(), plain.size());
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
  }
}

}  // namespace
