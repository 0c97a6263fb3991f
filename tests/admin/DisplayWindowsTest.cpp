/*
 * Tests of the DMRuleDisplay window, RuleDisplay and the TrelOptions viewer against two simulated
 * libraries. They check which library's rules are listed, and that rules kept in memory are left
 * as they were. They check how a library without a settings table is reported, and that choosing
 * another library in the viewer connects to it, while closing the viewer connects again to the
 * library that was current before.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include "AdminFixture.h"
#include "admin/AdminLibrary.h"
#include "admin/RuleDisplay.h"
#include "admin/UserProperties.h"
#include "admin/windows/DMRuleDisplay.h"
#include "admin/windows/TrelOptions.h"
#include "common/rules/RuleLoader.h"
#include "platform/dmsim/SessionConfig.h"

using namespace amb;
using namespace amb::test;

namespace {

class DisplayWindowsTest : public AdminFixture {
 protected:
  // Writes a RULE_VALUES row whose CHAR_VAL is DOCNAME = 'name', with the quotes doubled inside
  // the SQL literal, and whose INT_VAL is the rule's order; a non-empty `root` adds a
  // RULE_ROOT_FOLDER row under the same name.
  void Rule(const QString& library, const QString& name, int order, const QString& root = {}) {
    SqlExec(
        library,
        QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                       "CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', 'RULE_VALUES', '%1', 1, 'DOCNAME = ''%1''', "
                       "%2)")
            .arg(name, QString::number(order)));
    if (!root.isEmpty())
      SqlExec(library,
              QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                             "KEY_TYPE, CHAR_VAL) VALUES ('AMBRELLIS', 'RULE_ROOT_FOLDER', '%1', 1, '%2')")
                  .arg(name, root));
  }
  // Only the top-level items' first-column text is read, never their children.
  static QStringList Nodes(QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
    return texts;
  }
};

// The window lists the chosen library's own rules, removed ones left out, and shows a rule's
// settings from that library after the library that was current is connected again.
TEST_F(DisplayWindowsTest, RuleDisplayListsTheChosenLibrarysRules) {
  Start({{kMain, {}}, {kOther, {}}});
  Rule(kMain, "MAIN RULE", 1);
  Rule(kOther, "TAX", 1, "Tax Root");
  // The name marked *DELETED* is the removed rule, which the list at 742 leaves out.
  Rule(kOther, "OLD *DELETED*", 2);
  Rule(kOther, "MATTERS", 3);
  // Connecting OTHERLIB and then MAINLIB leaves MAINLIB current, which is the library the combo
  // must start on.
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  DMRuleDisplay window(state);
  window.FormLoad();
  EXPECT_EQ(window.ComboRuleLibList->currentText(), kMain);
  EXPECT_EQ(Nodes(window.TreeRuleList), QStringList{"MAIN RULE (#1)"});

  window.ComboRuleLibList->setCurrentIndex(window.ComboRuleLibList->findText(kOther));
  window.ListChosenLibrary();
  EXPECT_EQ(ConnectedLibraryName(state), kMain);
  EXPECT_EQ(Nodes(window.TreeRuleList), (QStringList{"TAX (#1)", "MATTERS (#3)"}));
  QTreeWidgetItem* tax = window.TreeRuleList->topLevelItem(0);
  ASSERT_EQ(tax->childCount(), 1);
  // Before it is expanded, a rule holds one "+" child that stands in for its settings.
  EXPECT_EQ(tax->child(0)->text(0), "+");
  window.ExpandRule(tax);
  // It is expanded a second time so that the count below shows a repeated expansion adds no
  // settings twice.
  window.ExpandRule(tax);
  ASSERT_EQ(tax->childCount(), 28);
  EXPECT_EQ(tax->child(0)->text(0), "Values: DOCNAME = 'TAX'");
  // Child 7 is the root folder that Rule's second row gave TAX.
  EXPECT_EQ(tax->child(7)->text(0), "Root Folder: Tax Root");
  EXPECT_TRUE(tax->child(27)->text(0).startsWith("Email Template: "));
  EXPECT_EQ(window.LabelStatus->text(), "Click the plus (+) sign to see a rule's settings");
}

// Rules kept in memory after an editor's save belong to whatever library the editor worked on; the
// window reads the chosen library's rules itself and leaves the kept ones alone.
TEST_F(DisplayWindowsTest, KeptRulesAreNotShownUnderAnotherLibrarysName) {
  Start({{kMain, {}}, {kOther, {}}});
  Rule(kMain, "MAIN RULE", 1);
  Rule(kOther, "TAX", 1);
  RetrieveRules(state);
  // Set after RetrieveRules, so the rules held in memory are MAINLIB's; the checks below show that
  // listing OTHERLIB reads its own rules and leaves both the array and the flag as they were.
  state.Rules.KeepLoadedRules = true;
  RuleDisplay display(state);
  ASSERT_TRUE(display.ListLibrary(kOther));
  ASSERT_EQ(display.Rules().size(), 1u);
  EXPECT_EQ(display.Rules()[0].NodeText(), "TAX (#1)");
  EXPECT_EQ(state.Rules.RulesArray.at(1)[RuleName], "MAIN RULE");
  EXPECT_TRUE(state.Rules.KeepLoadedRules);
}

TEST_F(DisplayWindowsTest, RuleDisplayWithoutOrWithEmptySettings) {
  LibraryTables bare;
  bare.Settings = false;
  Start({{kMain, {}}, {kOther, bare}});
  RuleDisplay display(state);
  // The answer is queued before the call that shows the box.
  dialogs.Expect(BoxAnswer::Ok);
  // ListLibrary still returns true after it has reported the missing table, and it lists no rules.
  EXPECT_TRUE(display.ListLibrary(kOther));
  EXPECT_EQ(dialogs.boxes.back().text,
            "You must create the TREL_SETTINGS table in library OTHERLIB before you can display its rule "
            "settings.");
  EXPECT_TRUE(display.Rules().empty());
  // MAINLIB has a settings table with no rows, and a single default rule is listed for it.
  ASSERT_TRUE(display.ListLibrary(kMain));
  ASSERT_EQ(display.Rules().size(), 1u);
  EXPECT_EQ(display.Rules()[0].NodeText(), "***DEFAULT RULE*** (#1)");
}

TEST_F(DisplayWindowsTest, ViewerFollowsTheChosenLibraryAndReconnectsOnClose) {
  // OTHERLIB gets its own user, group and property value, so that the panels and the property
  // result can only change if the window has really switched library.
  StartSession({{kMain, Engine::SqlServer}, {kOther, Engine::SqlServer}}, [](dmsim::SessionConfig& config) {
    config.Libraries[1].UserId = "OTHERUSER";
    config.Libraries[1].PrimaryGroup = "LITIGATION";
    config.Libraries[1].UserProperties = {{"User.CreateFolder", "False"}};
  });
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  {
    TrelOptions window(state);
    window.FormLoad();
    EXPECT_EQ(window.StatusPanels[0]->text(), kMain);
    EXPECT_EQ(window.StatusPanels[1]->text(), "DMADMIN");
    EXPECT_EQ(window.ComboLibList->currentText(), kMain);
    window.ComboPropertyItem->setCurrentText("User.CreateFolder");
    EXPECT_EQ(window.LabelPropertyResult->text(), "True");
    window.ChooseLibrary(kOther);
    EXPECT_EQ(ConnectedLibraryName(state), kOther);
    EXPECT_EQ(window.StatusPanels[1]->text(), "OTHERUSER");
    EXPECT_EQ(window.StatusPanels[2]->text(), "LITIGATION");
    EXPECT_EQ(window.LabelPropertyResult->text(), "False");
    // A property OTHERLIB does not have leaves the result empty.
    window.ComboPropertyItem->setCurrentText("User.ManageRootFolders");  // OTHERLIB has none of that name
    EXPECT_EQ(window.LabelPropertyResult->text(), "");
    // Closing the window leads to the check at 811 that MAINLIB is connected again.
    window.reject();
  }
  EXPECT_EQ(ConnectedLibraryName(state), kMain);
}

}  // namespace
