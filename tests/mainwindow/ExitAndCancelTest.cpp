// The four doors out of the program in each state of the work, and the window's own keys.
#include <QAction>
#include <QPushButton>

#include "WindowSessionFixture.h"
#include "mainwindow/ExitAndCancel.h"
#include "mainwindow/RulesTree.h"

using namespace amb;

namespace {

// The four ways out: the Exit button, Esc typed into the rules tree, the menu's exit entry and
// closing the window.
enum class Door { ExitButton, Esc, CtrlX, Close };
enum class Work { Idle, Working, CancelPending, Countdown };

// Labels each door for the trace of a failing case; Close leaves the switch for the final return,
// so every path returns a string.
const char* DoorName(Door door) {
  switch (door) {
    case Door::ExitButton:
      return "Exit button";
    case Door::Esc:
      return "Esc";
    case Door::CtrlX:
      return "E&xit";
    case Door::Close:
      break;
  }
  return "close box";
}

class ExitAndCancelTest : public test::WindowSessionFixture {
 protected:
  // Shows the window after wiring, since a hidden window is how each case sees that the program
  // ended.
  void SetUp() override {
    ConnectExitAndCancel(window, state);
    window.show();
  }

  // Clears what the previous case left (ending flags, recorded ends and boxes) so each case of the
  // table counts from zero, and shows the window again. CancelPending disables the Exit button,
  // which is the state a door must leave a working run in.
  void Enter(Work work) {
    state.Session.ProgramEndStarted = false;
    state.Session.EndingProgram = false;
    endedWith.clear();
    dialogs.boxes.clear();
    state.Run.RunFlag = work == Work::Working || work == Work::Countdown;
    state.Run.CancelFlag = work == Work::CancelPending;
    state.Run.LoopDelayActive = work == Work::Countdown;
    window.Button_Exit->setEnabled(work != Work::CancelPending);
    window.show();
  }

  void Open(Door door) {
    switch (door) {
      case Door::ExitButton:
        window.Button_Exit->click();
        break;
      case Door::Esc:
        Type(window.TVRules, Qt::Key_Escape);
        break;
      case Door::CtrlX:
        window.MenuEntry(QStringLiteral("MNAmbrellisExit"))->trigger();
        break;
      case Door::Close:
        window.close();
        break;
    }
  }
};

TEST_F(ExitAndCancelTest, EachDoorInEachStateOfTheWork) {
  const QString item = QStringLiteral("Task Canceled - the current item (if any) will complete first.");
  const QString document =
      QStringLiteral("Task Canceled - the current document (if any) will complete first.");
  const QString delay = QStringLiteral("Loop Delay exited");
  // box is the text of the one information box the door must show, empty for none; ends means one
  // recorded end and a hidden window. While working, the close box is worded for the document and
  // the other doors for the item; with a cancel pending, only the menu and close end the program.
  const struct {
    Work work;
    Door door;
    QString box;  // empty: none
    bool ends;
  } cases[] = {
      {Work::Idle, Door::ExitButton, {}, true},
      {Work::Idle, Door::Esc, {}, true},
      {Work::Idle, Door::CtrlX, {}, true},
      {Work::Idle, Door::Close, {}, true},
      {Work::Working, Door::ExitButton, item, false},
      {Work::Working, Door::Esc, item, false},
      {Work::Working, Door::CtrlX, item, false},
      {Work::Working, Door::Close, document, false},
      {Work::CancelPending, Door::ExitButton, {}, false},  // the button is disabled
      {Work::CancelPending, Door::Esc, {}, false},
      {Work::CancelPending, Door::CtrlX, {}, true},
      {Work::CancelPending, Door::Close, {}, true},
      {Work::Countdown, Door::ExitButton, delay, false},
      {Work::Countdown, Door::Esc, delay, false},
      {Work::Countdown, Door::CtrlX, delay, false},
      {Work::Countdown, Door::Close, delay, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << static_cast<int>(c.work) << ", " << DoorName(c.door));
    Enter(c.work);
    // The answer is queued first, because the box is shown from inside Open.
    if (!c.box.isEmpty()) dialogs.Expect(BoxAnswer::Ok);

    Open(c.door);

    if (c.box.isEmpty()) {
      EXPECT_TRUE(dialogs.boxes.empty());
    } else {
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_EQ(dialogs.boxes[0].text, c.box);
      EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Information);
      EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Ambrellis"));
    }
    EXPECT_EQ(endedWith.size(), c.ends ? 1u : 0u);
    EXPECT_EQ(window.isVisible(), !c.ends);
    // A door during a run turns it into a pending cancel, the same state Enter builds for
    // CancelPending.
    if (c.work == Work::Working) {
      EXPECT_FALSE(state.Run.RunFlag);
      EXPECT_TRUE(state.Run.CancelFlag);
      EXPECT_FALSE(window.Button_Exit->isEnabled());
    }
    // Leaving the countdown, unlike cancelling, keeps the Exit button enabled.
    if (c.work == Work::Countdown) {
      EXPECT_FALSE(state.Run.LoopDelayActive);
      EXPECT_TRUE(window.Button_Exit->isEnabled());
    }
  }
}

// Shift+Insert turns the lock over on each press; with Ctrl also held it is not taken as the
// toggle and the lock stays. isVisibleTo checks the label against the window, not the screen.
TEST_F(ExitAndCancelTest, ShiftInsertTurnsTheScreenLockOver) {
  Type(window.TVRules, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_TRUE(state.Run.ScreenLocked);
  EXPECT_TRUE(window.LabelLocked->isVisibleTo(&window));
  Type(window.TVRules, Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(state.Run.ScreenLocked);
  Type(window.TVRules, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_FALSE(state.Run.ScreenLocked);
  EXPECT_FALSE(window.LabelLocked->isVisibleTo(&window));
}

TEST_F(ExitAndCancelTest, F12ReversesTheLibrariesOnlyOnTheirTab) {
  // LIB1 starts ticked and LIB2 does not; each gets a placeholder child, as an unexpanded library
  // node has.
  for (const auto& [name, ticked] : {std::pair{"LIB1", true}, std::pair{"LIB2", false}}) {
    auto* node = new QTreeWidgetItem(window.TVRules, QStringList{QLatin1String(name)});
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    new QTreeWidgetItem(node, QStringList{kRulesPlaceholder});
  }
  window.TabStrip_Click(DMMain::TabGeneral);
  // On another tab F12 changes no tick and stores nothing, so the stored value still reads (none).
  Type(window.TVRules, Qt::Key_F12);
  EXPECT_TRUE(Ticked(LibraryNode(QStringLiteral("LIB1"))));
  EXPECT_EQ(Stored(QStringLiteral("Libraries"), QStringLiteral("LIB1")), QStringLiteral("(none)"));

  window.TabStrip_Click(DMMain::TabLibraries);
  // On the Libraries tab each tick is reversed and stored, 0 for unticked and -1 for ticked.
  Type(window.TVRules, Qt::Key_F12);
  EXPECT_FALSE(Ticked(LibraryNode(QStringLiteral("LIB1"))));
  EXPECT_TRUE(Ticked(LibraryNode(QStringLiteral("LIB2"))));
  EXPECT_EQ(Stored(QStringLiteral("Libraries"), QStringLiteral("LIB1")), QStringLiteral("0"));
  EXPECT_EQ(Stored(QStringLiteral("Libraries"), QStringLiteral("LIB2")), QStringLiteral("-1"));
}

}  // namespace
