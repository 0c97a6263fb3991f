// What the main window's own handlers do: tabs, typed values, sorting, font keys, toggles, the
// screen lock, and the window's key preview.
#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "DMMainFixture.h"
#include "ScriptedDialogs.h"
#include "common/MessageBoxes.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFaults.h"

using namespace amb;
using amb::test::DMMainFixture;

namespace {

// Sends a FocusOut event straight to the box with a chosen reason, so the box's leave handling
// runs without moving real focus.
void LeaveBox(QWidget* box, Qt::FocusReason reason = Qt::TabFocusReason) {
  QFocusEvent out(QEvent::FocusOut, reason);
  QApplication::sendEvent(box, &out);
}

// Reads the top-level rows in their shown order, which is what the sorting checks compare.
QStringList Column(const QTreeWidget* list, int column) {
  QStringList cells;
  for (int i = 0; i < list->topLevelItemCount(); ++i) cells << list->topLevelItem(i)->text(column);
  return cells;
}

}  // namespace

class DMMainTabs : public DMMainFixture {
 protected:
  // The window is shown so that the tab bar and header have geometry to click.
  void SetUp() override { window.show(); }
  // The click goes through the QTabBar at the centre of the tab. This takes the mouse path, so a
  // disabled strip can refuse it.
  void ClickTab(int index) {
    QTabBar* bar = window.TabStrip->findChild<QTabBar*>();
    Click(bar, bar->tabRect(index).center());
  }
  QPoint TabPlace() const { return {TwipsToPixels(60), TwipsToPixels(360)}; }
};

TEST_F(DMMainTabs, EachTabShowsItsFramesAtTheTabStripCorner) {
  const QPoint place = TabPlace();
  const QPoint buttons = window.FrameButtons->pos();
  // On the pause tab, FramePause alone is shown, at the corner.
  ClickTab(DMMain::TabPause);
  EXPECT_EQ(window.CurrentTab(), DMMain::TabPause);
  EXPECT_FALSE(window.FramePause->isHidden());
  EXPECT_EQ(window.FramePause->pos(), place);
  EXPECT_TRUE(window.FrameRules->isHidden());
  EXPECT_TRUE(window.FrameOptions->isHidden());
  EXPECT_TRUE(window.FrameListResults->isHidden());

  ClickTab(DMMain::TabLibraries);
  EXPECT_FALSE(window.FrameRules->isHidden());
  EXPECT_EQ(window.FrameRules->pos(), place);
  EXPECT_TRUE(window.FramePause->isHidden());
  EXPECT_TRUE(window.FrameOptions->isHidden());
  EXPECT_TRUE(window.FrameListResults->isHidden());

  // The general tab shows two frames: the options at the corner and the results list 2400 twips
  // down, at the same x.
  ClickTab(DMMain::TabGeneral);
  EXPECT_FALSE(window.FrameOptions->isHidden());
  EXPECT_FALSE(window.FrameListResults->isHidden());
  EXPECT_EQ(window.FrameOptions->pos(), place);
  EXPECT_EQ(window.FrameListResults->pos(), QPoint(place.x(), TwipsToPixels(2400)));
  EXPECT_TRUE(window.FrameRules->isHidden());
  EXPECT_TRUE(window.FramePause->isHidden());
  // The frames that every tab shows stay where they are.
  EXPECT_FALSE(window.FrameButtons->isHidden());
  EXPECT_EQ(window.FrameButtons->pos(), buttons);
}

TEST_F(DMMainTabs, ScreenLockFreezesTheTabAndTheOptions) {
  // ApplyScreenLock is called after each change of the flag, and the checks look at the widgets it
  // sets.
  state.Run.ScreenLocked = true;
  window.ApplyScreenLock();
  EXPECT_FALSE(window.LabelLocked->isHidden());
  for (QWidget* frozen :
       {static_cast<QWidget*>(window.TabStrip), static_cast<QWidget*>(window.FrameOptions),
        static_cast<QWidget*>(window.FramePauseTime), static_cast<QWidget*>(window.FrameTVRules)})
    EXPECT_FALSE(frozen->isEnabled()) << frozen->objectName().toStdString();
  // The buttons, menus, counters and the pause-day tree stay usable.
  EXPECT_TRUE(window.Button_Go->isEnabled());
  EXPECT_TRUE(window.Button_Exit->isEnabled());
  EXPECT_TRUE(window.TVPause->isEnabled());
  EXPECT_TRUE(window.MenuEntry(QStringLiteral("MNAmbrellisConfigure"))->isEnabled());

  // A click on a tab does nothing; Go still starts a run.
  ClickTab(DMMain::TabPause);
  // The tab stays General, and FramePause stays at its place 9480 twips across, away from the
  // corner.
  EXPECT_EQ(window.CurrentTab(), DMMain::TabGeneral);
  EXPECT_EQ(window.FramePause->pos(), QPoint(TwipsToPixels(9480), TwipsToPixels(360)));
  int goClicks = 0;
  // Counting through the clicked signal shows that Go still fires while the lock is on.
  QObject::connect(window.Button_Go, &QPushButton::clicked, [&] { ++goClicks; });
  window.Button_Go->click();
  EXPECT_EQ(goClicks, 1);

  // Unlocking re-enables all four frozen widgets, and tab clicks work again.
  state.Run.ScreenLocked = false;
  window.ApplyScreenLock();
  EXPECT_TRUE(window.LabelLocked->isHidden());
  EXPECT_TRUE(window.TabStrip->isEnabled());
  EXPECT_TRUE(window.FrameOptions->isEnabled());
  EXPECT_TRUE(window.FramePauseTime->isEnabled());
  EXPECT_TRUE(window.FrameTVRules->isEnabled());
  ClickTab(DMMain::TabPause);
  EXPECT_EQ(window.CurrentTab(), DMMain::TabPause);
}

// Each case shows a rule. The loop delay drops the sign ("-5" to 5), rounds ("2.6" to 3) and keeps
// leading digits ("12abc" to 12). Overflow stops at the int maximum. The retry count stops at
// 9999. Pause times gain a colon and a leading zero ("930" to "09:30"), and an empty time becomes
// "00:00".
TEST_F(DMMainFixture, LeavingABoxNormalisesItsValue) {
  const struct {
    QLineEdit* box;
    const char* typed;
    const char* shown;
  } cases[] = {
      {window.TextLoopDelay, "", "0"},
      {window.TextLoopDelay, "-5", "5"},
      {window.TextLoopDelay, "2.6", "3"},
      {window.TextLoopDelay, "12abc", "12"},
      {window.TextLoopDelay, "abc", "0"},
      {window.TextLoopDelay, "1E400", "2147483647"},
      {window.TextRetryCount, "9E99", "9999"},
      {window.TextRetryCount, "-3", "3"},
      {window.TextPauseStart, "930", "09:30"},
      {window.TextPauseStart, "12.30", "12:30"},
      {window.TextPauseEnd, "1200", "12:00"},
      {window.TextPauseEnd, "", "00:00"},
      // The batch size keeps what was typed.
      {window.TextBatchSize, "ab", "ab"},
      {window.TextBatchSize, "-1", "-1"},
  };
  for (const auto& c : cases) {
    c.box->setText(QString::fromLatin1(c.typed));
    LeaveBox(c.box);
    EXPECT_EQ(c.box->text(), QLatin1String(c.shown)) << c.box->objectName().toStdString() << " " << c.typed;
  }
}

TEST_F(DMMainFixture, SwitchingToAnotherWindowIsNotLeavingTheBox) {
  window.TextPauseStart->setText(QStringLiteral("93"));
  // Losing focus because another window became active does not count as leaving, so "93" stays as
  // typed.
  LeaveBox(window.TextPauseStart, Qt::ActiveWindowFocusReason);
  EXPECT_EQ(window.TextPauseStart->text(), QStringLiteral("93"));
  LeaveBox(window.TextPauseStart, Qt::MouseFocusReason);
  EXPECT_EQ(window.TextPauseStart->text(), QStringLiteral("0:93"));  // no time of day: kept as built
}

// A left click on a label moves focus into the box beside it.
TEST_F(DMMainFixture, ClickingALabelPutsTheFocusIntoItsBox) {
  Click(window.LabelLoopDelay, {2, 2});
  EXPECT_EQ(window.focusWidget(), window.TextLoopDelay);
  Click(window.LabelRetryCount, {2, 2});
  EXPECT_EQ(window.focusWidget(), window.TextRetryCount);
  // Other mouse buttons do not.
  Click(window.LabelLoopDelay, {2, 2}, Qt::RightButton);
  // The right click leaves focus where the previous left click put it.
  EXPECT_EQ(window.focusWidget(), window.TextRetryCount);
}

class DMMainResults : public DMMainFixture {
 protected:
  void SetUp() override {
    window.show();
    // Each row shows the same number in "#" and in "Results". `rows` keeps the ids in the order
    // added, so rows[0] is the row of "9".
    for (const char* number : {"9", "10", "100", "2"})
      rows << window.AddResultRow({number, "LIB", "-", number});
    window.PumpEvents();
  }
  // The click lands in the middle of the section, in viewport coordinates, so any scroll offset is
  // taken into account.
  void ClickHeader(int column) {
    QHeaderView* header = window.ListResults->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    Click(header->viewport(), {x, header->height() / 2});
  }
  QStringList Numbers() const { return Column(window.ListResults, 0); }
  QList<int> rows;
};

// The sort compares text: "10" < "100" < "2" < "9". Clicks on the same header switch LastSortOrder
// between 0 and 1, and LastSortColumn records the header's text.
TEST_F(DMMainResults, ClicksAlternateTheOrderAndCompareText) {
  ClickHeader(3);
  EXPECT_EQ(window.LastSortColumn, QStringLiteral("Results"));
  EXPECT_EQ(window.LastSortOrder, 0);
  EXPECT_EQ(Column(window.ListResults, 3), QStringList({"10", "100", "2", "9"}));
  ClickHeader(3);
  EXPECT_EQ(window.LastSortOrder, 1);
  EXPECT_EQ(Column(window.ListResults, 3), QStringList({"9", "2", "100", "10"}));
  ClickHeader(3);
  EXPECT_EQ(window.LastSortOrder, 0);
  EXPECT_EQ(Column(window.ListResults, 3), QStringList({"10", "100", "2", "9"}));
  // Another column always starts ascending.
  ClickHeader(3);
  // The previous click left "Results" descending. A click on "#" still starts ascending.
  ClickHeader(0);
  EXPECT_EQ(window.LastSortColumn, QStringLiteral("#"));
  EXPECT_EQ(window.LastSortOrder, 0);
  EXPECT_EQ(Numbers(), QStringList({"10", "100", "2", "9"}));
}

TEST_F(DMMainResults, TheListStaysSortedAndRowsKeepTheirNumbers) {
  ClickHeader(0);
  // The new "1" sorts to the top. Its returned id still finds it after the sort has moved it.
  const int added = window.AddResultRow({"1", "LIB", "-", "Working..."});
  window.PumpEvents();
  EXPECT_EQ(Numbers(), QStringList({"1", "10", "100", "2", "9"}));
  window.SetResultCell(added, 3, QStringLiteral("Finished"));
  // Row "9" now sits last, yet it is found by its id.
  window.SetResultCell(rows[0], 3, QStringLiteral("Error"));  // the row of "9"
  for (int i = 0; i < window.ListResults->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = window.ListResults->topLevelItem(i);
    if (item->text(0) == QLatin1String("1")) {
      EXPECT_EQ(item->text(3), QStringLiteral("Finished"));
    }
    if (item->text(0) == QLatin1String("9")) {
      EXPECT_EQ(item->text(3), QStringLiteral("Error"));
    }
  }
  // A run switches the sorting off; the header still takes clicks.
  window.ClearResults();
  // After ClearResults, StopResultsSort leaves new rows in the order they were added.
  window.StopResultsSort();
  EXPECT_FALSE(window.ListResults->isSortingEnabled());
  window.AddResultRow({"5", "", "", ""});
  window.AddResultRow({"3", "", "", ""});
  window.PumpEvents();
  EXPECT_EQ(Numbers(), QStringList({"5", "3"}));
  ClickHeader(0);  // "#" again after "#" ascending: descending
  EXPECT_EQ(window.LastSortOrder, 1);
  // "5, 3" is already descending, so the order shows only on the next click, which gives ascending
  // "3, 5".
  EXPECT_EQ(Numbers(), QStringList({"5", "3"}));
  ClickHeader(0);
  EXPECT_EQ(Numbers(), QStringList({"3", "5"}));
}

// The library column's 1030 twips are added to the number column's 560. Rows already present shift
// left: the old third cell "-" becomes the second.
TEST_F(DMMainResults, LibraryColumnRemovedWithItsWidthGivenToNumber) {
  window.RemoveLibraryColumn();
  QTreeWidget* list = window.ListResults;
  ASSERT_EQ(list->columnCount(), 3);
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("#"));
  EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("DateTime"));
  EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Results"));
  EXPECT_EQ(list->columnWidth(0), TwipsToPixels(560) + TwipsToPixels(1030));
  EXPECT_EQ(list->columnWidth(1), TwipsToPixels(1600));
  EXPECT_EQ(list->columnWidth(2), TwipsToPixels(1100));
  // Rows already in the list lose their library cell.
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("-"));
  EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("9"));
  // A second call finds no library column and leaves three columns.
  window.RemoveLibraryColumn();
  EXPECT_EQ(list->columnCount(), 3);
  // After the removal, column index 2 addresses "Results".
  window.SetResultCell(rows[1], 2, QStringLiteral("Finished"));
  EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("Finished"));
}

TEST_F(DMMainFixture, FontKeysStopAtTheirLimits) {
  const double designed = window.ListResults->font().pointSizeF();
  // Each "+" raises the list font by 2 points. From 8.25 it goes 10.25, 12.25, 14.25, 16.25, and
  // stops there because 16.25 is above 16. The key works from a box as well as from a button.
  for (int i = 0; i < 10; ++i) Type(window.TextLoopDelay, Qt::Key_Plus, QStringLiteral("+"));
  EXPECT_DOUBLE_EQ(window.ListResults->font().pointSizeF(), 16.25);  // stops once above 16
  for (int i = 0; i < 10; ++i) Type(window.Button_Go, Qt::Key_Minus, QStringLiteral("-"));
  // Going down, the font stops at 6.25, the first size below 8. One "+" then returns it to 8.25.
  EXPECT_DOUBLE_EQ(window.ListResults->font().pointSizeF(), 6.25);  // stops once below 8
  Type(window.Button_Go, Qt::Key_Plus, QStringLiteral("+"));
  EXPECT_DOUBLE_EQ(window.ListResults->font().pointSizeF(), 8.25);
  EXPECT_DOUBLE_EQ(designed, 8.25);
}

TEST_F(DMMainFixture, AFontKeyStillReachesTheControl) {
  window.TextPauseStart->clear();
  // The same "-" both shrinks the font from 8.25 to 6.25 and is typed into the box.
  Type(window.TextPauseStart, Qt::Key_Minus, QStringLiteral("-"));
  EXPECT_EQ(window.TextPauseStart->text(), QStringLiteral("-"));
  EXPECT_DOUBLE_EQ(window.ListResults->font().pointSizeF(), 6.25);
  // Other characters leave the font alone.
  Type(window.TextPauseStart, Qt::Key_5, QStringLiteral("5"));
  EXPECT_EQ(window.TextPauseStart->text(), QStringLiteral("-5"));
  EXPECT_DOUBLE_EQ(window.ListResults->font().pointSizeF(), 6.25);
}

TEST_F(DMMainFixture, EnterPressesGoAndEscPressesExit) {
  int go = 0, exit = 0, logDir = 0;
  QObject::connect(window.Button_Go, &QPushButton::clicked, [&] { ++go; });
  QObject::connect(window.Button_Exit, &QPushButton::clicked, [&] { ++exit; });
  QObject::connect(window.ButtonLogDir, &QPushButton::clicked, [&] { ++logDir; });
  // Return and Enter both press Go, whichever control has focus.
  Type(window.TextLoopDelay, Qt::Key_Return);
  Type(window.CheckLoop, Qt::Key_Enter);
  EXPECT_EQ(go, 2);
  Type(window.TextLoopDelay, Qt::Key_Escape);
  EXPECT_EQ(exit, 1);
  // A pending cancel disables Exit: Esc then does nothing.
  window.Button_Exit->setEnabled(false);
  Type(window.TextLoopDelay, Qt::Key_Escape);
  EXPECT_EQ(exit, 1);
  // A disabled Go is not pressed either.
  window.Button_Go->setEnabled(false);
  Type(window.TextLoopDelay, Qt::Key_Return);
  EXPECT_EQ(go, 2);
  // The log-directory button is never pressed by Enter.
  EXPECT_EQ(logDir, 0);
}

TEST_F(DMMainFixture, TheKeyHandlerSeesKeysFirstAndMayKeepThem) {
  QList<int> seen;
  // The handler sees each key. It keeps a key by returning true, here Shift+Insert only.
  window.SetKeyDownHandler([&](QKeyEvent& key) {
    seen << key.key();
    return key.key() == Qt::Key_Insert && key.modifiers() == Qt::ShiftModifier;
  });
  int exit = 0;
  QObject::connect(window.Button_Exit, &QPushButton::clicked, [&] { ++exit; });
  window.TextRetryCount->clear();
  Type(window.TextRetryCount, Qt::Key_7, QStringLiteral("7"));
  Type(window.TextRetryCount, Qt::Key_Insert, {}, Qt::ShiftModifier);
  Type(window.TextRetryCount, Qt::Key_Escape);
  // A key that the focused control ignores travels to its parents and is still seen once.
  Type(window.TextRetryCount, Qt::Key_F12);
  EXPECT_EQ(seen, QList<int>({Qt::Key_7, Qt::Key_Insert, Qt::Key_Escape, Qt::Key_F12}));
  // The kept Shift+Insert paste never reached the box, so the box holds only "7". Escape, not
  // kept, still pressed Exit once.
  EXPECT_EQ(window.TextRetryCount->text(), QStringLiteral("7"));
  EXPECT_EQ(exit, 1);
}

TEST_F(DMMainFixture, MenuShortcutsWinOverTheControls) {
  // A ShortcutOverride left unaccepted means the box gives way, so Ctrl+X goes to the menu's
  // shortcut.
  QKeyEvent exitKeys(QEvent::ShortcutOverride, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
  QApplication::sendEvent(window.TextLoopDelay, &exitKeys);
  EXPECT_FALSE(exitKeys.isAccepted()) << "Ctrl+X is E&xit's, not the box's cut";
  QKeyEvent selectAll(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  QApplication::sendEvent(window.TextLoopDelay, &selectAll);
  EXPECT_TRUE(selectAll.isAccepted()) << "other keys stay with the box";
}

TEST_F(DMMainFixture, TogglesReverseTheirOwnMark) {
  QStringList clicked;
  QObject::connect(&window, &DMMain::MenuEntryClicked, [&](const QString& name) { clicked << name; });
  for (const char* name : {"MNTimeStampLogFile", "MNAmbrellisShowTimer"}) {
    SCOPED_TRACE(name);
    const QString entry = QString::fromLatin1(name);
    const bool before = window.MenuChecked(entry);
    window.MenuEntry(entry)->trigger();
    EXPECT_EQ(window.MenuChecked(entry), !before);
    window.MenuEntry(entry)->trigger();
    EXPECT_EQ(window.MenuChecked(entry), before);
  }
  // Two toggles, each triggered twice, report four clicks.
  EXPECT_EQ(clicked.size(), 4);
}

TEST_F(DMMainFixture, OtherEntriesKeepTheirMarkAndReportTheClick) {
  QStringList clicked;
  QList<int> libraries;
  QObject::connect(&window, &DMMain::MenuEntryClicked, [&](const QString& name) { clicked << name; });
  QObject::connect(&window, &DMMain::LibraryEntryClicked, [&](int index) { libraries << index; });
  window.AddLibraryEntry(QStringLiteral("DOCSLIB"));
  window.AddLibraryEntry(QStringLiteral("ARCHIVE"));
  // The library entries leave their marks as they were and report only their index.
  window.SetMenuChecked(QStringLiteral("MNLibList(1)"), true);
  window.LibraryEntry(1)->trigger();
  window.LibraryEntry(0)->trigger();
  EXPECT_TRUE(window.MenuChecked(QStringLiteral("MNLibList(1)")));
  EXPECT_FALSE(window.MenuChecked(QStringLiteral("MNLibList(0)")));
  EXPECT_EQ(libraries, QList<int>({1, 0}));
  window.MenuEntry(QStringLiteral("MNAmbrellisConfigure"))->trigger();
  window.MenuEntry(QStringLiteral("MNAmbrellisExit"))->trigger();
  EXPECT_EQ(clicked, QStringList({"MNAmbrellisConfigure", "MNAmbrellisExit"}));
}

// Once at fault, the command's own closing box is not shown: the one box at its end says the fault.
TEST_F(DMMainFixture, ACommandThatMetALibraryAtFaultSaysThatAloneAtItsEnd) {
  test::ScriptedDialogs dialogs;
  // Boxes go to the scripted dialogs. The pointer is cleared at the end because `dialogs` is local
  // to this test.
  state.Dialog = &dialogs;
  bool faults = true;
  QObject::connect(&window, &DMMain::MenuEntryClicked, [&](const QString& name) {
    // The handler triggers MNSelectAll itself, so that name returns at once to stop a recursive
    // call.
    if (name == QLatin1String("MNSelectAll")) return;  // a command another one runs
    if (faults) {
      NoteLibraryFault(state, QStringLiteral("MAINLIB"),
                       {dm::StoreFault::Full, QStringLiteral("/data/MAINLIB.sqlite"),
                        QStringLiteral("No space left on device")});
    }
    // A command it runs in turn neither forgets the fault nor says it: the outer one says it once.
    window.MenuEntry(QStringLiteral("MNSelectAll"))->trigger();
    // This closing message is what shows when no fault was met, or when a run is in hand.
    ShowMessage(state, QStringLiteral("Finished removing duplicate spaces"), BoxIcon::Information);
  });
  const QString said = QStringLiteral(
      "Error: Library MAINLIB cannot be written - its file /data/MAINLIB.sqlite is on a full disk (No space "
      "left on device); Remove Duplicate Spaces did no more in that library: free room on that disk, or "
      "move the library to a disk with room, and run again");
  const struct {
    const char* name;
    bool faults;
    bool running;  // a run in hand keeps its faults to its own end and says them itself
    std::vector<QString> boxes;
  } cases[] = {
      {"a fault met", true, false, {said}},
      {"the library mended: tried again, no fault",
       false,
       false,
       {QStringLiteral("Finished removing duplicate spaces")}},
      {"beside a run", true, true, {QStringLiteral("Finished removing duplicate spaces")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    faults = c.faults;
    state.Run.RunFlag = c.running;
    // Both run flags are set to show a run in hand.
    state.Run.RunInProgress = c.running;
    dialogs.boxes.clear();
    // One Ok answer is scripted per expected box. Exhausted, below, checks that every answer was
    // used.
    for (size_t i = 0; i < c.boxes.size(); ++i) dialogs.Expect(BoxAnswer::Ok);
    window.MenuEntry(QStringLiteral("MNRemoveDupSpaces"))->trigger();
    std::vector<QString> shown;
    for (const MessageBoxRequest& box : dialogs.boxes) shown.push_back(box.text);
    EXPECT_EQ(shown, c.boxes);
    if (c.faults && !c.running) {
      EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Critical);
    }
  }
  // The last case leaves RunInProgress set, so it is cleared here.
  state.Run.RunInProgress = false;
  EXPECT_TRUE(dialogs.Exhausted());
  state.Dialog = nullptr;
}

TEST_F(DMMainFixture, ClosingAsksTheUnloadHandler) {
  window.show();
  bool keepOpen = true;
  int asked = 0;
  // The handler returns true to keep the window open, so that close() returns false. It is asked
  // on each close.
  window.SetUnloadHandler([&] {
    ++asked;
    return keepOpen;
  });
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  keepOpen = false;
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(asked, 2);
}

TEST_F(DMMainFixture, PlacementInTwipsOfTheWholeWindow) {
  // The outer twips include the frame and the menu bar, which is why the height exceeds the
  // designed client height.
  const QRect design = window.OuterGeometryTwips();
  EXPECT_GE(design.width(), DMMain::kDesignClientTwips.width());
  EXPECT_GT(design.height(), DMMain::kDesignClientTwips.height());  // the menu bar comes on top
  // The height is at least 9240 or the window's own outer height. The placement must read back
  // exactly.
  window.SetOuterGeometryTwips(QRect(1500, 3000, 4830, std::max(9240, design.height())));
  const QRect placed = window.OuterGeometryTwips();
  EXPECT_EQ(placed, QRect(1500, 3000, 4830, std::max(9240, design.height())));
  // Equal minimum and maximum sizes fix the window at the placed size.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  // The bottom frame stays fully inside the narrowed window.
  EXPECT_GE(window.centralWidget()->height(), TwipsToPixels(8640 + 420));
}

// A text a quarter larger than designed (the window's and the form's fonts, as a larger desktop text
// gives them) makes the window and every place in it a quarter larger, while the start's twips, read
// back and set again, stay the designed ones; the usual text brings the designed window back.
TEST_F(DMMainFixture, ALargerTextGrowsTheWindowAndKeepsItsTwips) {
  // The window's page, whether or not it scrolls on this screen.
  QWidget* client = window.findChild<QWidget*>(QStringLiteral("DMMainClient"));
  ASSERT_TRUE(client);
  // Sets both the window's and the page's fonts to 8.25 points times `scale`. For example, 1.25
  // gives 10.3125.
  const auto setTextScale = [&](double scale) {
    for (QWidget* widget : {static_cast<QWidget*>(&window), client}) {
      QFont font = widget->font();
      font.setPointSizeF(8.25 * scale);
      widget->setFont(font);
    }
  };
  window.show();
  const QRect outer(1500, 3000, 4830, std::max(9240, window.OuterGeometryTwips().height()));
  // The frame width is measured once, at the designed text, and removed below because the twips
  // cover the outer window.
  const int frameWidth = window.frameGeometry().width() - window.width();
  for (const double scale : {1.25, 1.0}) {
    SCOPED_TRACE(scale);
    setTextScale(scale);
    window.SetOuterGeometryTwips(outer);
    // Placing again from what was read back, as a stored start would do, must still give `outer`.
    // This shows the twips do not grow with the text.
    window.SetOuterGeometryTwips(window.OuterGeometryTwips());  // the stored edges' second placement
    EXPECT_EQ(window.OuterGeometryTwips(), outer);
    // For 1.25, the page is 1.25 times the pixels of 4830 twips less the frame, within one pixel.
    EXPECT_NEAR(client->width(), scale * (TwipsToPixels(4830) - frameWidth), 1);
    EXPECT_GE(client->height(), window.FrameInfo->geometry().bottom() + 1);
    // Measured from the buttons' frame: on a screen that the window does not fit, the frames from
    // the buttons down stand in the strip kept in view below the page.
    EXPECT_NEAR(window.FrameInfo->geometry().bottom() + 1 - window.FrameButtons->y(),
                scale * (TwipsToPixels(8640 + 420) - TwipsToPixels(5160)), 2);
    // The pause frame sits 60 by 360 twips from the tab strip, scaled by the text.
    window.TabStrip_Click(DMMain::TabPause);
    EXPECT_EQ(window.FramePause->pos(),
              (window.TabStrip->pos() + QPointF(TwipsToPixels(60), TwipsToPixels(360)) * scale).toPoint());
    // The general tab is restored so the next scale starts from the same tab.
    window.TabStrip_Click(DMMain::TabGeneral);
  }
}
