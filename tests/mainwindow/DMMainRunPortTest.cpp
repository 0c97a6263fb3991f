// What a run over the queue reads and shows on the main window: tree nodes by number, the busy
// pointer as a state, enabled controls, the progress bar and the timer window.
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "DMMainFixture.h"
#include "mainwindow/TimerWindow.h"

using namespace amb;
using amb::test::DMMainFixture;

// Nodes are numbered from 1 in depth-first order: MAINLIB is 1, its child Tax is 2, and the second
// root OTHERLIB is 3, so children come right after their parent and before the next root.
TEST_F(DMMainFixture, TreeNodesAreNumberedParentsBeforeTheirChildren) {
  UiPort& ui = window;
  auto* first = new QTreeWidgetItem(window.TVRules, {QStringLiteral("MAINLIB")});
  first->setCheckState(0, Qt::Checked);
  auto* rule = new QTreeWidgetItem(first, {QStringLiteral("Tax")});
  rule->setCheckState(0, Qt::Unchecked);
  auto* second = new QTreeWidgetItem(window.TVRules, {QStringLiteral("OTHERLIB")});
  second->setCheckState(0, Qt::Unchecked);
  const QString tree = QStringLiteral("TVRules");

  // The count covers every level, here two roots plus one child.
  ASSERT_EQ(ui.TreeNodeCount(tree), 3);
  EXPECT_EQ(ui.TreeNodeText(tree, 1), QStringLiteral("MAINLIB"));
  EXPECT_EQ(ui.TreeNodeText(tree, 2), QStringLiteral("Tax"));
  EXPECT_EQ(ui.TreeNodeText(tree, 3), QStringLiteral("OTHERLIB"));
  EXPECT_TRUE(ui.TreeNodeIsRoot(tree, 1));
  EXPECT_FALSE(ui.TreeNodeIsRoot(tree, 2));
  EXPECT_TRUE(ui.TreeNodeChecked(tree, 1));
  EXPECT_FALSE(ui.TreeNodeChecked(tree, 3));
  // Unticking by number writes through to the item's check state in column 0.
  ui.SetTreeNodeChecked(tree, 1, false);
  EXPECT_EQ(first->checkState(0), Qt::Unchecked);
  // Numbers outside the tree, and names of no tree, read as nothing.
  EXPECT_EQ(ui.TreeNodeText(tree, 4), QString());
  // Numbering starts at 1, so 0 names no node and reads as not a root.
  EXPECT_FALSE(ui.TreeNodeIsRoot(tree, 0));
  // A label is no tree, so it counts no nodes.
  EXPECT_EQ(ui.TreeNodeCount(QStringLiteral("LabelStatus")), 0);
  EXPECT_EQ(ui.TreeNodeCount(QStringLiteral("TVPause")), 0);
}

// Two requests are undone by one release: the port keeps the pointer as a single on or off state
// instead of stacking overrides.
TEST_F(DMMainFixture, TheBusyPointerIsOnOrOffWhateverTimesItWasAsked) {
  UiPort& ui = window;
  ui.SetBusyPointer(true);
  ui.SetBusyPointer(true);
  ASSERT_TRUE(QApplication::overrideCursor());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.SetBusyPointer(false);
  EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(DMMainFixture, ARunSwitchesButtonsProgressAndTimerByName) {
  UiPort& ui = window;
  ui.SetControlEnabled(QStringLiteral("Button_Go"), false);
  EXPECT_FALSE(window.Button_Go->isEnabled());
  ui.SetControlEnabled(QStringLiteral("Button_Go"), true);
  EXPECT_TRUE(window.Button_Go->isEnabled());
  // A tooltip read by name is the control's own, unchanged.
  EXPECT_EQ(ui.ToolTip(QStringLiteral("Button_Exit")), window.Button_Exit->toolTip());

  ui.SetProgressVisible(true);
  ui.SetProgressValue(40);
  // The value written is shown once events are pumped.
  ui.PumpEvents();
  EXPECT_FALSE(window.PBar->isHidden());
  EXPECT_EQ(window.PBar->value(), 40);
  // Hiding the bar takes effect at once, without a pump.
  ui.SetProgressVisible(false);
  EXPECT_TRUE(window.PBar->isHidden());

  ui.SetTimerVisible(true);
  EXPECT_TRUE(ui.TimerVisible());
  // While the timer is shown, its caption reads back the latest write straight away.
  ui.SetTimerCaption(QStringLiteral("1.5 seconds/document"));
  EXPECT_EQ(ui.TimerCaption(), QStringLiteral("1.5 seconds/document"));
  ui.SetTimerVisible(false);
  EXPECT_FALSE(ui.TimerVisible());
}
