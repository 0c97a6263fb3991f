// The checks on the window pictures, tried on the shapes they must catch and on their sound twins:
// captions of different frames on one another, a frame's title under its tabs or a tab's edge, a control
// outside its frame, a caption over a picture or a field, a tree's entry elided, and a control a scroll bar
// reaches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "ClippedTexts.h"
#include "WindowShapes.h"

using namespace amb;

namespace {

// Runs three passes of the event loop so that the show, move and resize events the builders cause
// are handled before a window is checked.
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(ClippedTexts, FindEachShapeAndPassItsSoundTwin) {
  // Each builder lays out its shape on the given window: with wrong set it makes the fault, and
  // without it the sound twin that differs only in the one value the ternary picks.
  const test::WindowShape shapes[] = {
      {"a frame's title under its tab bar", "stands on",
       [](QWidget& window, bool wrong) {
         auto* frame = new QGroupBox(QStringLiteral("***DEFAULT RULE*** settings:"), &window);
         frame->setGeometry(10, 10, 380, 200);
         auto* tabs = new QTabBar(frame);
         tabs->addTab(QStringLiteral("Definition"));
         tabs->addTab(QStringLiteral("Parameters"));
         // Wrong puts the bar at y 2, on the title's band; sound puts it two text lines down, e.g.
         // a font height of 16 gives y 36, below the title.
         tabs->setGeometry(4, wrong ? 2 : 4 + 2 * frame->fontMetrics().height(), 370,
                           tabs->sizeHint().height());
       }},
      {"a tab's edge across a frame's title", "under Tab",
       [](QWidget& window, bool wrong) {
         auto* frame = new QGroupBox(QStringLiteral("***DEFAULT RULE*** settings:"), &window);
         frame->setGeometry(10, 10, 380, 200);
         auto* tab = new QToolButton(frame);
         tab->setObjectName(QStringLiteral("Tab"));
         tab->setText(QStringLiteral("Definition"));
         QStyleOptionGroupBox option;
         option.initFrom(frame);
         option.text = frame->title();
         option.subControls = QStyle::SC_GroupBoxLabel;
         // The title's box comes from the style itself, so the tab is placed against the title as
         // the running platform draws it.
         const QRect title =
             frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
         // Wrong: the tab's top edge runs through the tails of the title's g.
         const QFontMetrics metrics = frame->fontMetrics();
         // With ascent 12 and descent 4, wrong gives title.top() + 14, inside the g's tail; sound
         // with height 16 gives title.top() + 20, below all of the text.
         const int top =
             title.top() + (wrong ? metrics.ascent() + metrics.descent() / 2 : metrics.height() + 4);
         tab->setGeometry(4, top, 100, 24);
       }},
      {"captions of two frames on one another", "stands on",
       [](QWidget& window, bool wrong) {
         // The two frames overlap in window rows 50 to 70; the upper caption sits at window rows
         // 44 to 70, so the lower one at y 0 (rows 50 to 76) covers it, while at y 30 (rows 80 to
         // 106) it clears it.
         auto* upper = new QWidget(&window);
         upper->setGeometry(10, 10, 380, 60);
         auto* lower = new QWidget(&window);
         lower->setGeometry(10, 50, 380, 60);
         auto* long_ = new QLabel(QStringLiteral("Proxy Source:"), upper);
         long_->setGeometry(0, 34, 200, 26);
         auto* option = new QLabel(QStringLiteral("Group"), lower);
         option->setGeometry(0, wrong ? 0 : 30, 200, 26);
       }},
      {"a control outside its frame", "outside its frame",
       [](QWidget& window, bool wrong) {
         auto* frame = new QWidget(&window);
         frame->setGeometry(10, 10, 200, 100);
         auto* button = new QPushButton(QStringLiteral("Save"), frame);
         // The frame is 200 wide: at x 220 the button lies wholly past its right edge, at x 100 it
         // spans 100 to 180 inside.
         button->setGeometry(wrong ? 220 : 100, 20, 80, 30);
       }},
      {"a caption over a picture", "over Logo",
       [](QWidget& window, bool wrong) {
         auto* logo = new QLabel(&window);
         logo->setObjectName(QStringLiteral("Logo"));
         logo->setGeometry(10, 10, 120, 100);
         logo->setScaledContents(true);
         QPixmap picture(64, 64);
         picture.fill(Qt::blue);
         logo->setPixmap(picture);
         auto* copyright =
             new QLabel(QStringLiteral("Copyright \u00A9 Ambrellis. All rights reserved."), &window);
         copyright->adjustSize();
         // The logo spans x 10 to 130, so a caption from x 100 starts on the picture and one from
         // x 140 starts 10 past it.
         copyright->move(wrong ? 100 : 140, 40);
       }},
      {"a caption over a field", "over QLineEdit",
       [](QWidget& window, bool wrong) {
         auto* field = new QLineEdit(&window);
         field->setGeometry(150, 10, 200, 30);
         auto* caption = new QLabel(QStringLiteral("Proxy Source:"), &window);
         caption->adjustSize();
         // Wrong centres the caption on the field's left edge at 150; sound ends it at 140, ten
         // short of the field.
         caption->move(wrong ? 150 - caption->width() / 2 : 140 - caption->width(), 15);
       }},
      {"a tree's entry elided", "entries of column 0",
       [](QWidget& window, bool wrong) {
         auto* tree = new QTreeWidget(&window);
         tree->setHeaderHidden(true);
         tree->setGeometry(10, 10, 150, 200);
         new QTreeWidgetItem(tree, QStringList{QStringLiteral("DOCUMENTTYPE [DOCUMENTTYPES] Document Type")});
         // By default the only column stretches to the tree's 150 width and the long entry is
         // elided; sized to its contents, the column takes the text's full width.
         if (!wrong) {
           tree->header()->setStretchLastSection(false);
           tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
         }
       }},
  };
  test::ExpectEachShapeFoundAndItsTwinSound(shapes, test::ClippedTexts);
}

// A control a scroll bar reaches is no control outside its frame, wherever the page stands now.
TEST(ClippedTexts, AControlAScrollBarReachesIsInSight) {
  QWidget window;
  window.resize(300, 200);
  // The page is 800 high in a 200 high area, so the button at y 700 is out of the viewport yet in
  // the vertical bar's reach.
  auto* area = new QScrollArea(&window);
  area->setGeometry(0, 0, 300, 200);
  auto* page = new QWidget;
  page->setMinimumSize(280, 800);
  auto* button = new QPushButton(QStringLiteral("Save"), page);
  button->setGeometry(10, 700, 80, 30);
  area->setWidget(page);
  window.show();
  Settle();
  // On failure the findings are printed one per line.
  EXPECT_TRUE(test::ClippedTexts(window).isEmpty()) << test::ClippedTexts(window).join(u'\n').toStdString();
}

}  // namespace
