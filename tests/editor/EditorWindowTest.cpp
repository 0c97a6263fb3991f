// The rules editor window on a simulated library: what it shows when it opens, rule switching, the
// pages, the libraries tree and Exit.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include "EditorFixture.h"
#include "common/SettingsStore.h"
#include "common/rules/RuleLoader.h"
#include "editor/EditorOwner.h"
#include "editor/window/AmbrellisConfiguration.h"

using namespace amb;
using namespace amb::test;

namespace {

// Lists a combo's item texts in order, so a whole list can be compared in one expectation.
QStringList Entries(const QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  return texts;
}

class EditorWindowTest : public EditorFixture {
 protected:
  // Library A gets a form ZFOLDER of type 'P' before the window loads, so the opening test can
  // find it in the form list.
  void SetUp() override {
    StartLibraries();
    // The insert comes before Form_Load, which is where the window reads the form list.
    Exec(kLibA, QStringLiteral("INSERT INTO DOCSADM.FORMS (FORM_NAME, FORM_TYPE) VALUES ('ZFOLDER', 'P')"));
    window = std::make_unique<AmbrellisConfiguration>(state, owner, nullptr);
    window->Form_Load();
  }
  RecordingOwner owner;
  std::unique_ptr<AmbrellisConfiguration> window;
};

TEST_F(EditorWindowTest, OpensWithTheLibrarysListsSettingsAndFirstRule) {
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("Ambrellis\u2122 Configuration and Rules Definition for library LIBA"));
  EXPECT_EQ(Entries(window->ComboFolderRule), (QStringList{"DEFAULT", "TAX"}));
  EXPECT_EQ(Entries(window->ComboFolderForm).first(), QStringLiteral("***DEFAULT FORM***"));
  EXPECT_TRUE(Entries(window->ComboFolderForm).contains(QStringLiteral("ZFOLDER")));
  EXPECT_EQ(Entries(window->ComboRulePurpose),
            (QStringList{"***All Modules***", "Autobuilder Only", "Ruruvidodav Only"}));
  // The author's workspace level list has ten entries.
  EXPECT_EQ(Entries(window->ComboWorkspaceAuthor).size(), 10);
  EXPECT_EQ(Entries(window->ComboQuickSearchFilter), (QStringList{"*NONE*", "AUTHOR", "TYPIST"}));
  EXPECT_EQ(Entries(window->ComboRuleMasterLibrary),
            (QStringList{"***NONE***", "[AUTHOR]", "[TYPIST]", "LIBA", "LIBB"}));
  EXPECT_EQ(window->TextEMailServer->text(), QStringLiteral("mail.firm"));
  EXPECT_EQ(window->ComboFolderRule->currentIndex(), 0);
  EXPECT_EQ(window->TextFolderRule->toPlainText(), QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"));
  EXPECT_EQ(window->TreeFolderTemplate->topLevelItemCount(), 1);
  EXPECT_EQ(window->TreeFolderTemplate->topLevelItem(0)->child(0)->text(0),
            QStringLiteral("%AUTHOR.USER_ID%"));
  // ShownRule is 1-based while the combo index is 0-based: index 0 shows rule 1, and RulesArray[1]
  // holds the first rule's values.
  EXPECT_EQ(window->Editor().ShownRule, 1);
  // Two rules: the first cannot move; Remove and Rename are offered.
  EXPECT_TRUE(window->ButtonRuleRemove->isEnabled());
  EXPECT_FALSE(window->ButtonMoveUp->isEnabled());
  EXPECT_TRUE(window->ButtonMoveDown->isEnabled());
  ASSERT_EQ(window->TVRules->topLevelItemCount(), 2);
  EXPECT_EQ(window->TVRules->topLevelItem(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(window->TVRules->topLevelItem(1)->checkState(0), Qt::Unchecked);  // never chosen by the user
  // An unexpanded library holds a single "[]" child, which ResetLibrariesTree puts back later.
  EXPECT_EQ(window->TVRules->topLevelItem(1)->child(0)->text(0), QStringLiteral("[]"));
}

TEST_F(EditorWindowTest, EditsSurviveSwitchingRules) {
  // RulesArray[2] holds TAX, the second entry of the rule combo.
  window->ComboFolderRule_Click(1);
  EXPECT_EQ(window->TextFolderRule->toPlainText(), QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX'"));
  window->TextFolderRule->setPlainText(QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'VAT'"));
  window->RuleChecks[RuleMoveInto]->setCheckState(Qt::Checked);
  window->ComboFolderRule_Click(0);
  EXPECT_EQ(state.Rules.RulesArray[2][RuleCriteria], QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'VAT'"));
  // Switching away stores the shown controls into the rule: the text edit, and a checked box as
  // "1".
  EXPECT_EQ(state.Rules.RulesArray[2][RuleMoveInto], QStringLiteral("1"));
  // The check then shows the first rule's own value, not the one left over from TAX.
  EXPECT_EQ(window->RuleChecks[RuleMoveInto]->checkState(), Qt::Unchecked);
  window->ComboFolderRule_Click(1);
  EXPECT_EQ(window->TextFolderRule->toPlainText(), QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'VAT'"));
  EXPECT_EQ(window->FrameRuleDescription->title(), QStringLiteral(" TAX settings: "));
}

TEST_F(EditorWindowTest, ARuleTheControlsCannotShowLeavesTheShownRuleInPlace) {
  // A stored level of 12 makes the switch to TAX fail with the error below.
  state.Rules.RulesArray[2][RuleWorkspaceAuthor] = QStringLiteral("12");
  window->TextFolderRule->setPlainText(QStringLiteral("edited"));
  dialogs.Expect(BoxAnswer::Ok);
  window->ComboFolderRule_Click(1);
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Error: Unable to process rule TAX"));
  EXPECT_EQ(window->Editor().ShownRule, 1);
  EXPECT_EQ(window->ComboFolderRule->currentIndex(), 0);
  // The refused switch keeps the combo, ShownRule and the unsaved edit as they were.
  EXPECT_EQ(window->TextFolderRule->toPlainText(), QStringLiteral("edited"));
  // The next switch stores the edit into the rule it belongs to; its workspace level brings the
  // one-time notice on primary libraries.
  state.Rules.RulesArray[2][RuleWorkspaceAuthor] = QStringLiteral("1");
  // Level 1 is accepted, so only the one-time notice box is expected.
  dialogs.Expect(BoxAnswer::Ok);
  window->ComboFolderRule_Click(1);
  EXPECT_EQ(state.Rules.RulesArray[1][RuleCriteria], QStringLiteral("edited"));
  EXPECT_EQ(state.Rules.RulesArray[2][RuleCriteria], QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX'"));
}

TEST_F(EditorWindowTest, PagesShowTheirFramesAndTheColumnsButton) {
  const struct {
    int Tab;
    QGroupBox* AutoFrame;
    bool Columns;
  } cases[] = {{2, window->FrameRuleParameters, true},
               {3, window->FrameRuleTemplate, true},
               {4, window->FrameRuleSecurity, false},
               {7, window->FrameRuleAutobuilder, false},
               {1, window->FrameRuleDefinition, false}};
  window->TabStripMain_Click(2);
  // Column drags are enabled on the Rules page and disabled once the Libraries page is shown.
  EXPECT_TRUE(window->ColumnDragEnabled);
  for (const auto& c : cases) {
    window->TabStripRules_Click(c.Tab);
    EXPECT_FALSE(c.AutoFrame->isHidden()) << c.Tab;
    EXPECT_EQ(!window->FrameShowColumns->isHidden(), c.Columns) << c.Tab;
  }
  window->TabStripMain_Click(3);
  EXPECT_FALSE(window->ColumnDragEnabled);
  EXPECT_TRUE(window->FrameRuleMain->isHidden());
  EXPECT_FALSE(window->FrameLibraries->isHidden());
}

TEST_F(EditorWindowTest, ExpandingListsRulesWithTheirStoredMarks) {
  // A stored "0" for TAX in LIBB makes that rule unmarked when the library expands, while the rule
  // with no stored mark is marked.
  settings.SaveSetting(kProductName, QStringLiteral("Save Rules LIBB"), QStringLiteral("TAX"),
                       QStringLiteral("0"));
  QTreeWidgetItem* b = window->TVRules->topLevelItem(1);
  window->TVRules_Expand(b);
  ASSERT_EQ(b->childCount(), 2);
  EXPECT_EQ(b->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(b->child(1)->checkState(0), Qt::Unchecked);
  b->child(1)->setSelected(true);
  window->MNSelectAll_Click();
  EXPECT_EQ(b->child(1)->checkState(0), Qt::Checked);
  // Select All marks the selected rule but leaves the library's own mark unchanged.
  EXPECT_EQ(b->checkState(0), Qt::Unchecked);
  window->ResetLibrariesTree();
  // The reset removes the listed rules and puts the single "[]" child back.
  EXPECT_EQ(b->childCount(), 1);
  EXPECT_EQ(b->child(0)->text(0), QStringLiteral("[]"));
}

TEST_F(EditorWindowTest, ExitStoresMarksAndPositionAndANoKeepsTheEditorAsItWas) {
  dialogs.Expect(BoxAnswer::No);
  // A No answer returns false and leaves the rules unsaved, the owner unshown and no library marks
  // stored.
  EXPECT_FALSE(window->ButtonCancel_Click());
  EXPECT_FALSE(window->Editor().RulesSaved);
  EXPECT_EQ(owner.shown, 0);
  EXPECT_TRUE(settings.Keys(kProductName, QStringLiteral("Save Libraries")).isEmpty());

  window->TVRules->topLevelItem(1)->setCheckState(0, Qt::Checked);
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_TRUE(window->ButtonCancel_Click());
  EXPECT_EQ(owner.shown, 1);
  EXPECT_TRUE(window->isHidden());
  // A checked library is stored as "-1". LIBB was never expanded, so its rules are stored under
  // the "[]" key, as "0".
  EXPECT_EQ(settings.GetSetting(kProductName, QStringLiteral("Save Libraries"), kLibB), QStringLiteral("-1"));
  EXPECT_EQ(settings.GetSetting(kProductName, QStringLiteral("Save Rules LIBB"), QStringLiteral("[]")),
            QStringLiteral("0"));
  EXPECT_FALSE(
      settings.GetSetting(kProductName, QStringLiteral("Configuration"), QStringLiteral("Top")).isEmpty());
}

TEST_F(EditorWindowTest, SaveFromTheWindowWritesAndAdvisesARestartOnExit) {
  state.Program.MailAvailable = true;
  window->TabStripMain->setCurrentIndex(2);
  window->TextDefaultWorkspace->setText(QStringLiteral("Cases"));
  dialogs.Expect(BoxAnswer::Ok);  // summary
  // The summary counts only the one library being saved; the other library and its two rules are
  // reported as not saved.
  window->ButtonOK_Click();
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral("2 Rule(s) and 9 Setting(s) were saved to 1 Library.\r\n\r\n1 Library "
                           "and 2 Rule(s) were NOT saved. If you believe that this is "
                           "incorrect, then you should immediately go to the Libraries tab "
                           "and verify that the correct items are unchecked; otherwise, if "
                           "you exit the Configuration screen, you run the risk of losing "
                           "those rules and settings."));
  // The save asks the owner to rebuild once, and the new workspace reaches library A's settings
  // table.
  EXPECT_EQ(owner.rebuilt, 1);
  EXPECT_EQ(Scalar(kLibA, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                         "WHERE SUB_KEY = 'DEFAULT_WORKSPACE'")),
            QStringLiteral("Cases"));
  dialogs.Expect(BoxAnswer::Ok);  // restart advice, no question
  // After a save, exit brings only an information box with one Ok, not the Yes/No question.
  EXPECT_TRUE(window->ButtonCancel_Click());
  EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Information);
}

// A new rule's one level has no parse characters, as the template's own Insert Below makes it, so
// it can be dragged.
TEST_F(EditorWindowTest, ANewRulesFirstLevelCanBeDragged) {
  state.Program.MailAvailable = true;
  // The text answer "Wills" becomes the new rule's name.
  dialogs.ExpectText(QStringLiteral("Wills"));
  window->ButtonRuleAdd_Click();
  ASSERT_EQ(window->TreeFolderTemplate->topLevelItemCount(), 1);
  QTreeWidgetItem* level = window->TreeFolderTemplate->topLevelItem(0);
  window->TreeFolderTemplate_NodeClick(level);
  EXPECT_TRUE(window->TreeFolderTemplate->toolTip().isEmpty());
  // Unlike a level tagged with parse characters, the click shows no tooltip and the level can be
  // dragged.
  EXPECT_TRUE(window->TreeFolderTemplate_StartDrag(level));
}

// Rule names are shown whole in the messages about them, whatever they hold.
TEST_F(EditorWindowTest, MessagesShowNamesHoldingPlaceMarkersWhole) {
  const struct {
    QString Name;
    bool MoveUp;
    QString Box;
  } cases[] = {
      {QStringLiteral("Z%1"), true, QStringLiteral("Z%1 moved up to rule #2 of 3")},
      {QStringLiteral("%1") + QString(70, u'L'), false,
       QStringLiteral("The rule name %1") + QString(70, u'L') +
           QStringLiteral(" is longer than 64 characters")},
  };
  for (const auto& c : cases) {
    dialogs.ExpectText(c.Name);
    // The 72-character name, "%1" plus 70 letters, is refused when it is added, so there is no
    // move.
    if (!c.MoveUp) dialogs.Expect(BoxAnswer::Ok);  // the refusal
    window->ButtonRuleAdd_Click();
    if (c.MoveUp) {
      dialogs.Expect(BoxAnswer::Ok);
      window->ButtonMoveUp_Click();
    }
    EXPECT_EQ(dialogs.boxes.back().text, c.Box);
  }
}

// A rule's name goes into a key column of 64 places: SQL Server counts an emoji as two of them,
// Oracle as one. A name that fits is saved whole; a refusal says the limit in what a user counts.
TEST_F(EditorWindowTest, ARuleNameIsMeasuredAsItsLibrarysEngineCounts) {
  // One code point beyond the first plane: two UTF-16 units in a QString, one character to a user.
  const QString face = QStringLiteral("\U0001F600");
  const struct {
    const char* Name;
    QString Library;
    QString Rule;
    QString Refusal;
  } cases[] = {
      {"32 emoji on SQL Server", kLibA, face.repeated(32), {}},
      {"33 emoji on SQL Server", kLibA, face.repeated(33),
       QStringLiteral("The rule name %1 is longer than 64 places: its 33 characters take 66, as a character "
                      "beyond the first plane (such as an emoji) takes two")
           .arg(face.repeated(33))},
      {"64 emoji on Oracle", kLibB, face.repeated(64), {}},
      {"65 emoji on Oracle", kLibB, face.repeated(65),
       QStringLiteral("The rule name %1 is longer than 64 characters").arg(face.repeated(65))},
  };
  state.Program.MailAvailable = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case reconnects to its library, rereads its rules and builds a new window, so the
    // library's engine decides the limit.
    ASSERT_TRUE(ConnectLibrary(state, c.Library));
    RetrieveRules(state);
    window = std::make_unique<AmbrellisConfiguration>(state, owner, nullptr);
    window->Form_Load();
    // Clearing the boxes makes back() belong to this case alone.
    dialogs.boxes.clear();
    dialogs.ExpectText(c.Rule);
    if (!c.Refusal.isEmpty()) {
      dialogs.Expect(BoxAnswer::Ok);
      window->ButtonRuleAdd_Click();
      ASSERT_FALSE(dialogs.boxes.empty());
      EXPECT_EQ(dialogs.boxes.back().text, c.Refusal);
      continue;
    }
    window->ButtonRuleAdd_Click();
    window->TabStripMain->setCurrentIndex(2);
    dialogs.Expect(BoxAnswer::Ok);
    window->ButtonOK_Click();
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.boxes.back().text.contains(QLatin1String("Error")))
        << dialogs.boxes.back().text.toStdString();
    // A name that fits is saved as exactly one RULE_VALUES row whose key is the whole name.
    EXPECT_EQ(Scalar(c.Library, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                               "WHERE SECTION_KEY = 'RULE_VALUES' AND SUB_KEY = '%1'")
                                    .arg(c.Rule)),
              QStringLiteral("1"));
  }
}

}  // namespace
