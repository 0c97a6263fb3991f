// The tree of libraries and rules, its marks, its pop-up and the Libraries menu, on a simulated
// session.
#include <QAction>
#include <QMenu>

#include "WindowSessionFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SessionGuard.h"
#include "common/library/SettingsTable.h"
#include "common/rules/RuleLoader.h"
#include "mainwindow/RulesTree.h"

using namespace amb;
using amb::test::Engine;

namespace {

// Library names serve as node texts, menu entries and settings keys, and the tests compare the
// tree's and menu's order against them.
const QString kMain = QStringLiteral("MAINLIB");
const QString kOther = QStringLiteral("OTHERLIB");
const QString kBare = QStringLiteral("ORALIB");        // no settings table
const QString kNoRights = QStringLiteral("NORIGHTS");  // the user may not create folders

// SetUp builds a four-library simulated session with rules and stored marks, then fills the
// window's tree and Libraries menu from it.
class RulesTreeTest : public test::WindowSessionFixture {
 protected:
  void SetUp() override {
    StartSession({{kMain, Engine::SqlServer},
                  {kOther, Engine::SqlServer},
                  {kBare, Engine::Oracle},
                  {kNoRights, Engine::SqlServer}},
                 [](dmsim::SessionConfig& c) {
                   // Index 3 is NORIGHTS, the fourth library in the list just passed; setting its
                   // User.CreateFolder to "False" makes it fail the folder-rights check when it is
                   // expanded.
                   for (auto& [name, value] : c.Libraries[3].UserProperties)
                     if (name == QLatin1String("User.CreateFolder")) value = QStringLiteral("False");
                 });
    // MAINLIB is connected last, so it is the connected library when SetUp ends, which the
    // Connected() == kMain checks rely on; ORALIB is never set up and so has no settings table.
    for (const QString& library : {kNoRights, kOther, kMain}) {
      ASSERT_TRUE(ConnectLibrary(state, library));
      ASSERT_TRUE(SetupSettingsTable(state));
    }
    // OTHERLIB gets four rules, but only the first two are expected in its tree: the "*deleted*"
    // one and the one with a purpose are stored as off when it is expanded.
    AddRule(kOther, QStringLiteral("Rule One"), 1);
    AddRule(kOther, QStringLiteral("Rule Two"), 2);
    AddRule(kOther, QStringLiteral("Old *deleted*"), 3);
    AddRule(kOther, QStringLiteral("Builder"), 4, QStringLiteral("nightly autobuilder run"));
    AddRule(kMain, QStringLiteral("Main Rule"), 1);
    // Only MAINLIB's rules are loaded here, since MAINLIB is the connected library.
    RetrieveRules(state);  // the connected library's rules as its connect would have loaded them
    // OTHERLIB is stored unticked, and RULE TWO unticked within OTHERLIB's section, keyed by its
    // upper-cased name, so its expanded tree shows RULE ONE ticked and RULE TWO not.
    settings.SaveSetting(kProductName, QStringLiteral("Libraries"), kOther, QStringLiteral("0"));
    settings.SaveSetting(kProductName, kOther, QStringLiteral("RULE TWO"), QStringLiteral("0"));
    ConnectRulesTree(window, state);
    FillLibraries(window, state);
    // "before" is a marker: tests check the status text still reads it, showing that expanding or
    // switching wrote no status; the log is cleared so log checks see only the test's own work.
    window.SetStatusText(QStringLiteral("before"));
    ClearLog();
  }

  // Rows go straight into the settings table, the position into INT_VAL; a purpose row is added
  // only when purpose is non-empty.
  void AddRule(const QString& library, const QString& name, int position, const QString& purpose = {}) {
    Exec(library,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                        "CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', 'RULE_VALUES', '%1', 1, 'x', %2)")
             .arg(name, QString::number(position)));
    if (!purpose.isEmpty())
      Exec(library,
           QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                          "KEY_TYPE, CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', 'RULE_PURPOSE', '%1', 1, "
                          "'%2', %3)")
               .arg(name, purpose, QString::number(position)));
  }

  // Gives an empty string when no library object is connected.
  QString Connected() const {
    return state.Session.LibraryObject ? state.Session.LibraryObject->Name() : QString();
  }
};

TEST_F(RulesTreeTest, EveryLibraryGetsANodeWithItsPlaceholderAndAMenuEntry) {
  QStringList entries;
  for (int i = 0; i < window.LibraryEntryCount(); ++i) entries << window.LibraryEntry(i)->text();
  EXPECT_EQ(entries, (QStringList{kMain, kOther, kBare, kNoRights}));
  // Entry 0 is MAINLIB, the connected library, so only it carries the check mark.
  EXPECT_TRUE(window.MenuChecked(QStringLiteral("MNLibList(0)")));
  EXPECT_FALSE(window.MenuChecked(QStringLiteral("MNLibList(1)")));
  ASSERT_EQ(window.TVRules->topLevelItemCount(), 4);
  // "[]" is the placeholder child each unexpanded library holds before its rules are loaded.
  for (const QString& library : entries) EXPECT_EQ(Children(LibraryNode(library)), QStringList{"[]"});
  EXPECT_TRUE(Ticked(LibraryNode(kMain)));
  EXPECT_FALSE(Ticked(LibraryNode(kOther)));
  // The program's own marks are not stored as the user's.
  EXPECT_EQ(Stored(QStringLiteral("Libraries"), kMain), QStringLiteral("(none)"));
}

// To read OTHERLIB's rules the tree must connect it; afterwards MAINLIB has to be connected again
// and its rules reloaded.
TEST_F(RulesTreeTest, ExpandingAnotherLibraryLoadsItsRulesAndReconnectsTheFirst) {
  QTreeWidgetItem* other = LibraryNode(kOther);
  other->setExpanded(true);

  EXPECT_EQ(Children(other), (QStringList{"RULE ONE", "RULE TWO"}));
  EXPECT_TRUE(Ticked(other->child(0)));
  EXPECT_FALSE(Ticked(other->child(1)));
  // Rules nobody may switch on here are off for good.
  EXPECT_EQ(Stored(kOther, QStringLiteral("OLD *DELETED*")), QStringLiteral("0"));
  EXPECT_EQ(Stored(kOther, QStringLiteral("BUILDER")), QStringLiteral("0"));
  // Time stamps lead every line of the window's log.
  EXPECT_TRUE(LogText().contains(
      QStringLiteral("  Setting rule BUILDER in library OTHERLIB to NOT be processed by ") + kProductName +
      QStringLiteral("\r\n")));
  EXPECT_EQ(Connected(), kMain);
  // Slot 1 of the rules array holds MAINLIB's rule again, so the reconnect also reloaded the
  // connected library's rules.
  EXPECT_EQ(state.Rules.RulesArray[1][RuleName], QStringLiteral("MAIN RULE"));
  EXPECT_EQ(window.StatusText(), QStringLiteral("before"));

  // Loaded once while the tree stands.
  const size_t mark = StatementMark();
  other->setExpanded(false);
  other->setExpanded(true);
  EXPECT_EQ(Children(other), (QStringList{"RULE ONE", "RULE TWO"}));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
}

// MAINLIB is already connected and its rules were loaded in SetUp, so expanding it sends no SQL at
// all.
TEST_F(RulesTreeTest, ExpandingTheConnectedLibraryConnectsNothing) {
  const size_t mark = StatementMark();
  LibraryNode(kMain)->setExpanded(true);
  EXPECT_EQ(Children(LibraryNode(kMain)), QStringList{"MAIN RULE"});
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
}

// Each library fails for its own reason, yet both end the same way: one Exclamation box, no
// children, unticked, stored as "0", and MAINLIB still connected.
TEST_F(RulesTreeTest, ALibraryThatCannotBeWorkedIsClearedWithItsReason) {
  const struct {
    QString library;
    QString box;
    bool cleared;
  } cases[] = {
      {kBare, QStringLiteral("Warning: Trel_Settings table not found in library ORALIB"), true},
      {kNoRights, QStringLiteral("Error: DMADMIN does not have rights to manage folders in library NORIGHTS"),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library.toStdString());
    // Boxes recorded by an earlier case are dropped, and an OK answer is scripted for the one box
    // this case expects.
    dialogs.boxes.clear();
    dialogs.Expect(BoxAnswer::Ok);
    LibraryNode(c.library)->setExpanded(true);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, c.box);
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
    // Even the placeholder is gone, so the library can no longer be expanded.
    EXPECT_TRUE(Children(LibraryNode(c.library)).isEmpty());
    EXPECT_FALSE(Ticked(LibraryNode(c.library)));
    EXPECT_EQ(Stored(QStringLiteral("Libraries"), c.library), QStringLiteral("0"));
    EXPECT_EQ(Connected(), kMain);
  }
}

// ORALIB is connected beforehand, so expanding it tries no connection and meets no missing-table
// warning; it reports the empty rule list instead and keeps its tick.
TEST_F(RulesTreeTest, AConnectedLibraryWithoutRulesSaysSoAndStaysTicked) {
  ASSERT_TRUE(ConnectLibrary(state, kBare));
  dialogs.Expect(BoxAnswer::Ok);
  LibraryNode(kBare)->setExpanded(true);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("No rules found for expanding library ORALIB"));
  EXPECT_TRUE(Children(LibraryNode(kBare)).isEmpty());
  EXPECT_TRUE(Ticked(LibraryNode(kBare)));
}

TEST_F(RulesTreeTest, TheUsersClickOnAMarkIsStoredAtOnce) {
  LibraryNode(kOther)->setExpanded(true);
  // Changing the check state from code goes the same way as a click; unticked is stored as "0" and
  // ticked as "-1".
  LibraryNode(kMain)->setCheckState(0, Qt::Unchecked);
  LibraryNode(kOther)->child(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(Stored(QStringLiteral("Libraries"), kMain), QStringLiteral("0"));
  EXPECT_EQ(Stored(kOther, QStringLiteral("RULE TWO")), QStringLiteral("-1"));
}

// A right-button release over the viewport builds the pop-up for the selected node; the pop-up is
// hidden again at once, since only its entry texts and actions are checked.
TEST_F(RulesTreeTest, ThePopUpWorksOnTheSelectedNodesKind) {
  LibraryNode(kMain)->setExpanded(true);
  LibraryNode(kOther)->setExpanded(true);
  QWidget* view = window.TVRules->viewport();

  // Nothing selected: the library wording, and both entries do nothing.
  Release(view, Qt::RightButton);
  window.MNSelMain->hide();
  EXPECT_EQ(window.Text(QStringLiteral("MNSelectAll")), QStringLiteral("Select all libraries"));
  EXPECT_EQ(window.Text(QStringLiteral("MNDeselectAll")), QStringLiteral("De-Select all libraries"));
  // With nothing selected, the deselect entry changes nothing: MAINLIB keeps its tick.
  window.MenuEntry(QStringLiteral("MNDeselectAll"))->trigger();
  EXPECT_TRUE(Ticked(LibraryNode(kMain)));

  // A rule of OTHERLIB: only that library's rules.
  LibraryNode(kOther)->child(0)->setSelected(true);
  Release(view, Qt::RightButton);
  window.MNSelMain->hide();
  EXPECT_EQ(window.Text(QStringLiteral("MNSelectAll")), QStringLiteral("Select all rules"));
  EXPECT_EQ(window.Text(QStringLiteral("MNDeselectAll")), QStringLiteral("De-Select all rules"));
  // Only OTHERLIB's rules are unticked and stored, while MAINLIB's rule keeps its tick.
  window.MenuEntry(QStringLiteral("MNDeselectAll"))->trigger();
  EXPECT_FALSE(Ticked(LibraryNode(kOther)->child(0)));
  EXPECT_EQ(Stored(kOther, QStringLiteral("RULE ONE")), QStringLiteral("0"));
  EXPECT_EQ(Stored(kOther, QStringLiteral("RULE TWO")), QStringLiteral("0"));
  EXPECT_TRUE(Ticked(LibraryNode(kMain)->child(0)));

  // A library: every library.
  window.TVRules->clearSelection();
  // The pop-up is not reopened after this selection, yet the entry acts on libraries, so it
  // follows the kind of the selected node when triggered; it ticks and stores all four, including
  // the two that cannot be worked.
  LibraryNode(kBare)->setSelected(true);
  window.MenuEntry(QStringLiteral("MNSelectAll"))->trigger();
  for (const QString& library : {kMain, kOther, kBare, kNoRights}) {
    EXPECT_TRUE(Ticked(LibraryNode(library)));
    EXPECT_EQ(Stored(QStringLiteral("Libraries"), library), QStringLiteral("-1"));
  }
  // Other buttons offer nothing.
  window.SetText(QStringLiteral("MNSelectAll"), QStringLiteral("Select All"));
  // A left-button release rebuilds nothing, so the hand-set text survives.
  Release(view, Qt::LeftButton);
  EXPECT_EQ(window.Text(QStringLiteral("MNSelectAll")), QStringLiteral("Select All"));
}

TEST_F(RulesTreeTest, TheLibrariesMenuSwitchesOrKeepsThePreviousLibrary) {
  window.LibraryEntry(1)->trigger();
  EXPECT_EQ(Connected(), kOther);
  EXPECT_TRUE(window.MenuChecked(QStringLiteral("MNLibList(1)")));
  EXPECT_EQ(window.StatusText(), QStringLiteral("before"));

  // Creating the SQL object fails from here on, so connecting ORALIB fails and OTHERLIB, the
  // library connected before, stays connected.
  Hooks().FailCreate(dm::kSqlObjectProgId, 2);
  dialogs.Expect(BoxAnswer::Ok);
  window.LibraryEntry(2)->trigger();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Error: Unable to connect to library ORALIB"));
  EXPECT_EQ(Connected(), kOther);
  EXPECT_EQ(window.StatusText(), QStringLiteral("before"));
}

// RunFlag set stands for a run in progress: the expansion is undone with the placeholder kept, the
// menu entry gives a notice that does not wait, and no SQL is sent.
TEST_F(RulesTreeTest, WhileWorkGoesOnTheUserConnectsNoOtherLibrary) {
  state.Run.RunFlag = true;
  const size_t mark = StatementMark();
  LibraryNode(kOther)->setExpanded(true);
  window.LibraryEntry(1)->trigger();
  ASSERT_EQ(dialogs.notices.size(), 1u);
  EXPECT_TRUE(
      dialogs.notices[0].text.startsWith(QStringLiteral("Warning: Switching the library is not available")));
  EXPECT_EQ(Children(LibraryNode(kOther)), QStringList{"[]"});
  EXPECT_FALSE(LibraryNode(kOther)->isExpanded());
  EXPECT_EQ(Connected(), kMain);
  EXPECT_TRUE(StatementsSince(mark).isEmpty());

  // The run itself loads a ticked library's rules at the start of its pass.
  int index = 0;
  // Tree positions here count from 1; index stays 0 when OTHERLIB is not found.
  for (int i = 0; i < window.TreeNodeCount(QStringLiteral("TVRules")); ++i)
    if (window.TreeNodeText(QStringLiteral("TVRules"), i + 1) == kOther) index = i + 1;
  // Called directly, as a run's pass does, the expand handler loads the rules even though RunFlag
  // is still set.
  TVRules_Expand(window, state, index);
  EXPECT_EQ(Children(LibraryNode(kOther)), (QStringList{"RULE ONE", "RULE TWO"}));
}

}  // namespace
