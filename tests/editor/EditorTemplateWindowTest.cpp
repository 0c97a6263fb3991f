// The second half of the rules editor window on a simulated library: the template tree, the column
// picker and its drops, the security lookups, the field checks, the keys and the help window.
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include "EditorFixture.h"
#include "editor/LookupHandOff.h"
#include "editor/window/AmbrellisColumns.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/DMTemplateText.h"
#include "editor/window/DragTokens.h"
#include "editor/window/FormHelpText.h"
#include "widgets/TypedTextBox.h"

using namespace amb;
using namespace amb::test;

namespace {

// Records the table of each lookup it is asked for and answers every request with `values`. Tests
// fill `values` before clicking a lookup button, then read `tables` to see which tables the window
// asked for.
class ListLookup : public LookupHandOff {
 public:
  // The results are cleared before adding, so each pick returns exactly `values` in order; an
  // empty `values` gives an empty result.
  void Pick(LookupRequest& request) override {
    tables << request.LookupTable;
    request.ClearResults();
    for (const QString& value : values) request.AddResult(value);
  }
  QStringList values;
  // Gets one entry per Pick, in call order, so two lookups of the same table show up as two equal
  // entries.
  QStringList tables;
};

// Returns only the first direct child whose column-0 text matches exactly, and nullptr when none
// does; grandchildren are not searched.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == text) return parent->child(i);
  return nullptr;
}

// The same first-exact-match search as Child, over the tree's top-level items.
QTreeWidgetItem* Root(QTreeWidget* tree, const QString& text) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0) == text) return tree->topLevelItem(i);
  return nullptr;
}

// A drag of the column picker's kind entering `target` and dropped there, as the platform delivers it.
void Drop(QWidget* target, const QPoint& at = {2, 2}) {
  // Both events point at this local data, so it must outlive them, which it does within this
  // function. The inserted text in the tests is the window's DragValue, not these "token" bytes;
  // the format is what marks the drag as the picker's kind.
  QMimeData data;
  data.setData(kColumnDragFormat, QByteArray("token"));
  // The enter event goes first, so the target sees the same order a real drag gives it: enter,
  // then drop at the same point.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

// Sends only the press and no release, so handlers that act on key press are what this exercises.
void Key(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

void LeftPress(QWidget* target) {
  const QPointF at(2, 2);
  // The global position is derived from the local one with mapToGlobal so the two agree. No
  // release follows.
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// Each test starts with the libraries started and the window loaded on the Rules page. The
// ListLookup is handed to the window, so its lookup buttons are answered by `lookup`.
class EditorTemplateWindowTest : public EditorFixture {
 protected:
  void SetUp() override {
    StartLibraries();
    // `window` is declared after `owner` and `lookup`, so it is destroyed before them and never
    // outlives the objects it was given.
    window = std::make_unique<AmbrellisConfiguration>(state, owner, &lookup);
    window->Form_Load();
    window->TabStripMain->setCurrentIndex(1);
    // The index is 0-based while the click handler takes a 1-based tab number: index 1 goes with
    // click 2.
    window->TabStripMain_Click(2);
  }

  // Flattens the chain to "Text|Tag". An untagged level "%LIBRARY%" gives "%LIBRARY%|", and a
  // level tagged with parse characters "0" gives "...|0".
  QStringList Levels() const {
    QStringList texts;
    for (const TemplateLevel& level : window->TemplateLevels()) texts << level.Text + u'|' + level.Tag;
    return texts;
  }

  // Prepares the token of the picker's node at `path` as a press of the left button would.
  QString Press(const QStringList& path) {
    AmbrellisColumns* picker = window->Columns();
    QTreeWidgetItem* node = Root(picker->Tree_Col, path.first());
    // Each node on the path is expanded before its children are searched. The walk stops at the
    // first step that finds nothing, which the EXPECT below reports.
    for (qsizetype i = 1; node && i < path.size(); ++i) {
      node->setExpanded(true);
      node = Child(node, path[i]);
    }
    EXPECT_TRUE(node) << path.join(u'/').toStdString();
    // MouseDown returns whether it prepared a token. The returned DragValue is what the next Drop
    // inserts.
    EXPECT_TRUE(picker->Tree_Col_MouseDown(node, Qt::LeftButton));
    return window->DragValue;
  }

  RecordingOwner owner;
  ListLookup lookup;
  std::unique_ptr<AmbrellisConfiguration> window;
};

TEST_F(EditorTemplateWindowTest, PickerTokensDropOntoEveryTarget) {
  window->TabStripRules->setCurrentIndex(2);
  window->TabStripRules_Click(3);
  // Opens the picker on the template page (index 2, click 3). The same button closes it at the end
  // of the test and flips its caption back.
  window->Button_Columns_Click();
  ASSERT_TRUE(window->Columns());
  EXPECT_EQ(window->Button_Columns->text(), QStringLiteral("Hide Columns"));
  EXPECT_TRUE(window->ColumnsWindowOpen);
  const QStringList clientName{"MATTER [MATTER]", "CLIENT_ID [CLIENT]", "CLIENT_NAME"};
  // A three-node path yields a dotted token of all three names between percent signs.
  EXPECT_EQ(Press(clientName), QStringLiteral("%MATTER.CLIENT_ID.CLIENT_NAME%"));

  window->TextFolderRule->setPlainText(QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"));
  // Text edits take drops on their viewport. The rule text is not empty, so the drop appends " AND
  // <token> = " after it.
  Drop(window->TextFolderRule->viewport());
  EXPECT_EQ(window->TextFolderRule->toPlainText(),
            QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER' AND %MATTER.CLIENT_ID.CLIENT_NAME% = "));
  // A drop consumes the prepared token, which is why each later drop is preceded by a fresh Press.
  EXPECT_TRUE(window->DragValue.isEmpty());

  // Dropped below the last level it makes a new level; on a level it follows the level's text.
  Press(clientName);
  // The y is two pixels above the viewport's bottom, below the last level, so the chain grows from
  // two levels to three.
  Drop(window->TreeFolderTemplate->viewport(), {5, window->TreeFolderTemplate->viewport()->height() - 2});
  EXPECT_EQ(Levels(), (QStringList{"%LIBRARY%|", "%AUTHOR.USER_ID%|", "%MATTER.CLIENT_ID.CLIENT_NAME%|"}));
  Press({"%YEAR% ................[4-digit year]"});
  const QRect first = window->TreeFolderTemplate->visualItemRect(window->TreeFolderTemplate->topLevelItem(0));
  // The centre of the first level's rectangle lands on that level, so the token joins its text
  // after a space and no level is added.
  Drop(window->TreeFolderTemplate->viewport(), first.center());
  EXPECT_EQ(Levels().first(), QStringLiteral("%LIBRARY% %YEAR%|"));

  Press(clientName);
  // The e-mail template starts empty, so the dropped token becomes its whole text with no joining
  // words.
  Drop(window->TextEmailTemplate->viewport());
  EXPECT_EQ(window->TextEmailTemplate->toPlainText(), QStringLiteral("%MATTER.CLIENT_ID.CLIENT_NAME%"));

  // The security template takes the author's user, not a matter's client.
  window->TextFolderSecurity->setPlainText(QStringLiteral("GROUP:DOCS_USERS = 45"));
  Press(clientName);
  Drop(window->TextFolderSecurity->viewport());
  EXPECT_EQ(window->TextFolderSecurity->toPlainText(), QStringLiteral("GROUP:DOCS_USERS = 45"));
  EXPECT_EQ(Press({"AUTHOR [PEOPLE]", "USER_ID"}), QStringLiteral("%AUTHOR.USER_ID%"));
  // The author's user token is accepted and joined to the existing entry with "; ".
  Drop(window->TextFolderSecurity->viewport());
  EXPECT_EQ(window->TextFolderSecurity->toPlainText(),
            QStringLiteral("GROUP:DOCS_USERS = 45; %AUTHOR.USER_ID%"));

  // The menu entries append the prepared token as it is.
  Press({"%LEFTx% ...............[Left # of 'x' chars]"});
  // The rule text already ends in "= " from the earlier drop, so appending the bare token gives "=
  // %LEFTx%".
  window->Columns()->MNRule_Click();
  EXPECT_TRUE(window->TextFolderRule->toPlainText().endsWith(QStringLiteral("= %LEFTx%")));

  window->Button_Columns_Click();
  EXPECT_FALSE(window->Columns()->isVisible());
  EXPECT_FALSE(window->ColumnsWindowOpen);
}

TEST_F(EditorTemplateWindowTest, PickerHandsNoTokensOffTheRulesPageOrFromReferenceNodes) {
  window->Button_Columns_Click();
  AmbrellisColumns* picker = window->Columns();
  // Presetting DragValue shows that the refused presses below leave it untouched.
  window->DragValue = QStringLiteral("%KEPT%");
  EXPECT_FALSE(
      picker->Tree_Col_MouseDown(Root(picker->Tree_Col, QStringLiteral("MATTER [MATTER]")), Qt::LeftButton));
  window->TabStripMain->setCurrentIndex(0);
  window->TabStripMain_Click(1);
  // On the General page (index 0, click 1) even a plain column node prepares nothing.
  EXPECT_FALSE(picker->Tree_Col_MouseDown(Root(picker->Tree_Col, QStringLiteral("DOCNAME")), Qt::LeftButton));
  EXPECT_EQ(window->DragValue, QStringLiteral("%KEPT%"));
}

TEST_F(EditorTemplateWindowTest, TreeKeysAndMenuEditTheChain) {
  QTreeWidget* tree = window->TreeFolderTemplate;
  tree->setCurrentItem(tree->topLevelItem(0));
  dialogs.Expect(BoxAnswer::Yes);
  // With a Yes answer, Insert on the first level adds a placeholder level right below it.
  Key(tree, Qt::Key_Insert);
  EXPECT_EQ(Levels(), (QStringList{"%LIBRARY%|", "Click here to change this item.|", "%AUTHOR.USER_ID%|"}));
  window->TemplateMenuLevel = 1;
  dialogs.Expect(BoxAnswer::Yes);
  // Inserting above level 1 puts a placeholder in front carrying parse characters "0", unlike the
  // Insert-key level, which has none.
  window->MNTemplateInsertAbove->trigger();
  EXPECT_EQ(Levels().first(), QStringLiteral("Click here to change this item.|0"));
  // A level with parse characters cannot be dragged; its click shows them.
  EXPECT_FALSE(window->TreeFolderTemplate_StartDrag(tree->topLevelItem(0)));
  window->TreeFolderTemplate_NodeClick(tree->topLevelItem(0));
  EXPECT_EQ(tree->toolTip(), QStringLiteral("Root Folder #0"));
  // Drag the last level onto the second.
  QTreeWidgetItem* last = tree->topLevelItem(0)->child(0)->child(0)->child(0);
  EXPECT_TRUE(window->TreeFolderTemplate_StartDrag(last));
  window->TreeFolderTemplate_DragOver(tree->topLevelItem(0)->child(0));
  // The dragged level lands right after the target. Before the drag: Click|0, %LIBRARY%, Click,
  // %AUTHOR%. After it: Click|0, %LIBRARY%, %AUTHOR%, Click.
  window->TreeFolderTemplate_DragDrop(true);
  EXPECT_EQ(Levels(), (QStringList{"Click here to change this item.|0", "%LIBRARY%|", "%AUTHOR.USER_ID%|",
                                   "Click here to change this item.|"}));
  tree->setCurrentItem(tree->topLevelItem(0));
  dialogs.Expect(BoxAnswer::Yes);
  // Deleting the tagged first level leaves the other three, in order.
  Key(tree, Qt::Key_Delete);
  EXPECT_EQ(Levels().size(), 3);
  // The stored rule takes the chain as it stands.
  window->SetRule(0, 1);
  // The stored template joins the level texts with " %\% " in chain order.
  EXPECT_EQ(state.Rules.RulesArray[1][RuleTemplate],
            QStringLiteral("%LIBRARY% %\\% %AUTHOR.USER_ID% %\\% Click here to change this item."));
}

TEST_F(EditorTemplateWindowTest, LevelWindowEditsTheSelectedLevel) {
  TemplateChain levels = window->TemplateLevels();
  // The level number is 1-based: 2 names the title's "Level 2" and edits levels[1]. Level 0 makes
  // Form_Load fail.
  DMTemplateText text(state, levels, 2);
  ASSERT_TRUE(text.Form_Load());
  EXPECT_EQ(text.FrameTemplateText->title(), QStringLiteral("Complete the template information for Level 2"));
  text.TextTemplateText->setPlainText(QStringLiteral("  %AUTHOR.USER_ID% %YEAR%  "));
  text.TextRuleParseCharacters->setText(QStringLiteral("4"));
  text.ButtonOK_Click();
  EXPECT_TRUE(text.Saved());
  // The surrounding spaces are trimmed, and the parse characters land in the level's Tag.
  EXPECT_EQ(levels[1].Text, QStringLiteral("%AUTHOR.USER_ID% %YEAR%"));
  EXPECT_EQ(levels[1].Tag, QStringLiteral("4"));

  DMTemplateText none(state, levels, 0);
  EXPECT_FALSE(none.Form_Load());
}

TEST_F(EditorTemplateWindowTest, SecurityButtonsAndRightsPrompt) {
  lookup.values = {QStringLiteral("DOCS_USERS"), QStringLiteral("PIKE")};
  window->TextFolderSecurity->clear();
  window->LabelStatus->setText(QStringLiteral("before"));
  window->ButtonGroupsLookup_Click();
  // Each group becomes " GROUP:<name> = [0 - 255]", joined with ";", with the rights left as a
  // range to fill in.
  EXPECT_EQ(window->TextFolderSecurity->toPlainText(),
            QStringLiteral(" GROUP:DOCS_USERS = [0 - 255]; GROUP:PIKE = [0 - 255]"));
  EXPECT_EQ(window->LabelStatus->text(), QStringLiteral("before"));
  dialogs.ExpectText(QStringLiteral("45"));
  // A left press answered with "45" fills only the first range and leaves the second one as it
  // was.
  LeftPress(window->TextFolderSecurity->viewport());
  EXPECT_EQ(window->TextFolderSecurity->toPlainText(),
            QStringLiteral(" GROUP:DOCS_USERS = 45; GROUP:PIKE = [0 - 255]"));
  // The variables list: armed by its focus, appended once.
  window->VarsLookupArmed = true;
  window->ButtonVarsLookup_Click();
  EXPECT_TRUE(window->TextFolderSecurity->toPlainText().endsWith(QStringLiteral("; %AUTHOR% = [0 - 255]")));
  EXPECT_FALSE(window->VarsLookupArmed);

  lookup.values = {QStringLiteral("LEGAL")};
  window->ButtonLookup_Click();
  EXPECT_EQ(window->TextWorkspaceGroup->text(), QStringLiteral("LEGAL"));
  // Both the groups button and the workspace lookup ask for the GROUPS table.
  EXPECT_EQ(lookup.tables, (QStringList{"GROUPS", "GROUPS"}));
}

TEST_F(EditorTemplateWindowTest, LevelsBeyondTheTemplateAreCorrectedWhenARuleIsShown) {
  state.Rules.RulesArray[2][RuleWorkspaceAuthor] = QStringLiteral("4");
  // Two boxes are expected: the primary-libraries notice, then the level error.
  dialogs.Expect(BoxAnswer::Ok);  // the notice on primary libraries
  dialogs.Expect(BoxAnswer::Ok);
  window->ComboFolderRule_Click(1);
  EXPECT_EQ(
      dialogs.boxes.back().text,
      QStringLiteral("Error: You cannot select a Workspace Level for the Author that is higher than the last "
                     "node (2)"));
  // A level of 4 is beyond the template's last node, 2, and the combo is left at index 2.
  EXPECT_EQ(window->ComboWorkspaceAuthor->currentIndex(), 2);
  // An empty template takes any level.
  window->TreeFolderTemplate->clear();
  window->ComboEmailLevel->setCurrentIndex(9);
  EXPECT_EQ(window->ComboEmailLevel->currentIndex(), 9);
}

TEST_F(EditorTemplateWindowTest, LeavingFieldsTidiesThem) {
  window->TextRuleQuickSearchDateRange->setText(QString());
  window->TextRuleQuickSearchDateRange_LostFocus();
  // Leaving the field empty puts back 90.
  EXPECT_EQ(window->TextRuleQuickSearchDateRange->text(), QStringLiteral("90"));
  window->TextWorkspaceDocAge->setText(QStringLiteral("7.4"));
  window->TextWorkspaceDocAge_LostFocus();
  // A fractional age is cut to its whole part: 7.4 becomes 7.
  EXPECT_EQ(window->TextWorkspaceDocAge->text(), QStringLiteral("7"));
  window->TextEmailTemplate->setPlainText(QStringLiteral("%A% . %B%@"));
  window->TextEmailTemplate_LostFocus();
  // The spaces around the dot and the trailing "@" are removed.
  EXPECT_EQ(window->TextEmailTemplate->toPlainText(), QStringLiteral("%A%.%B%"));
  window->TextPeopleWSValue->setText(QStringLiteral("Y"));
  window->ComboPeopleWSColumn->setCurrentIndex(
      window->ComboPeopleWSColumn->findText(QStringLiteral("***NONE***")));
  window->ComboPeopleWSColumn_LostFocus();
  EXPECT_TRUE(window->TextPeopleWSValue->text().isEmpty());
  // With no column chosen, the value is cleared and its box disabled.
  EXPECT_FALSE(window->TextPeopleWSValue->isEnabled());
}

TEST_F(EditorTemplateWindowTest, FocusWritesTheFieldsHelp) {
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(window->TreeFolderTemplate, &in);
  EXPECT_TRUE(window->LabelRuleHelp->text().startsWith(
      QStringLiteral("Create the template for folders into which the documents will be placed. ")));
  QApplication::sendEvent(window->ButtonCancel, &in);
  // The Cancel button writes the same help into both the General and the Libraries help labels.
  EXPECT_EQ(window->LabelGeneralHelp->text(), QStringLiteral("Press this button to exit this form."));
  EXPECT_EQ(window->LabelLibrariesHelp->text(), QStringLiteral("Press this button to exit this form."));
  QApplication::sendEvent(window->Button_Columns, &in);
  EXPECT_EQ(window->LabelRuleHelp->text(),
            QStringLiteral("Press this button to display or hide the column list form."));
  // The columns button's help goes to the Rules label and clears the General one.
  EXPECT_TRUE(window->LabelGeneralHelp->text().isEmpty());
  QApplication::sendEvent(window->ComboAuthorSource, &in);
  // The author-source help names the connected library's user three times.
  EXPECT_EQ(window->LabelRuleHelp->text().count(state.Session.LibraryObject->UserId()), 3);
}

TEST_F(EditorTemplateWindowTest, KeysInvertMarksOnTheLibrariesPageAndOpenTheHelp) {
  QTreeWidget* tree = window->TVRules;
  window->TVRules_Expand(tree->topLevelItem(0));
  tree->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
  // F11 acts only on the Libraries page, so on the Rules page the mark stays as it was.
  window->Form_KeyDown(Qt::Key_F11);  // Rules page: nothing
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);
  window->TabStripMain->setCurrentIndex(2);
  window->TabStripMain_Click(3);
  window->Form_KeyDown(Qt::Key_F11);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->checkState(0), Qt::Unchecked);
  // F11 inverts the marks of the expanded library's rules; the library's own mark reads Checked
  // afterwards.
  EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Checked);
  window->Form_KeyDown(Qt::Key_F12);
  EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Checked);
  // F12 inverts the libraries' own marks and leaves their rules' marks as F11 left them.
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);

  window->Form_KeyDown(Qt::Key_F1);
  FormHelpText* help = window->HelpWindow();
  ASSERT_TRUE(help);
  window->Form_KeyDown(Qt::Key_F1);
  // A second F1 brings back the same help window rather than creating another.
  EXPECT_EQ(window->HelpWindow(), help);
  Key(help, Qt::Key_PageDown);
  EXPECT_EQ(help->LabelTitle->text(), QStringLiteral("SECURITY VARIABLES (2 of 2):"));
  Key(help, Qt::Key_PageUp);
  EXPECT_TRUE(help->ShowingTemplatePage());
  help->move(40, 60);
  help->close();
  // Closing the help stores its position under General/HelpLeft.
  EXPECT_FALSE(
      settings.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("HelpLeft")).isEmpty());
}

}  // namespace
