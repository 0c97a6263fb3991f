/*
 * Runs the rules editor window. The constructor builds the controls, makes them grow with the
 * text, then wires every signal and event filter. Rule values leave the controls through
 * ReadRuleControls as a RuleControls record. The shared editor logic (amb::SetRule and the rule
 * list commands) works on that record and on editor_, and ShowRuleControls puts the result back on
 * screen. editor_.ShownRule numbers rules from 1 while ComboFolderRule counts from 0, so each
 * crossing adds or subtracts one. Exit and save are driven by ButtonCancel_Click and
 * ButtonOK_Click, which hand the work to StoreSelectionMarks and SaveRulesAndSettings, with
 * callbacks into this window.
 */
#include "editor/window/AmbrellisConfiguration.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/rules/RuleLoader.h"
#include "editor/EditorOwner.h"
#include "editor/RuleListCommands.h"
#include "editor/RulesSave.h"
#include "editor/SelectionMarks.h"
#include "editor/window/AmbrellisColumns.h"
#include "editor/window/FormHelpText.h"
#include "editor/window/LayoutHelpers.h"
#include "widgets/ControlBuilders.h"
#include "widgets/StoredTextBox.h"
#include "widgets/TextScaledForm.h"

namespace amb {

namespace {

// Shown in LabelRuleHelp when the New button takes focus; the other rule buttons build their text
// from the selected rule's name.
const QString kNewRuleHelp = QStringLiteral("Press this button to create a new rule from scratch");

// Shown in LabelRuleHelp by ComboFolderRule_GotFocus, each time the rule list takes focus.
QString RuleListHelp() {
  return QStringLiteral(
             "Select an existing folder rule that you wish to view, modify or delete from the Rule Name "
             "drop-down "
             "list.\r\n\r\n") +
         QStringLiteral("To create a new rule from scratch, press the New button. ") +
         QStringLiteral("To create a new rule based upon an existing rule, ") +
         QStringLiteral("press the Copy button and enter in the name of the new rule you wish to create. ") +
         QStringLiteral(
             "To rename a rule, select it from the Rule Name drop-down list and then press the Rename "
             "button. ") +
         QStringLiteral(
             "To delete a rule, select it from the Rule Name drop-down list and then press the Remove "
             "button. ");
}

}  // namespace

AmbrellisConfiguration::AmbrellisConfiguration(SharedState& state, EditorOwner& owner, LookupHandOff* lookup,
                                               QWidget* parent)
    : QWidget(parent), state_(state), owner_(owner), lookup_(lookup) {
  // Must come first: the members start as null pointers, and TextScaledForm and WireHandlers both
  // work on the controls that BuildLayout creates.
  BuildLayout();
  // The window and its frames grow with the text; each frame lays out what it holds.
  new TextScaledForm(*this);
  WireHandlers();
}

AmbrellisConfiguration::~AmbrellisConfiguration() = default;

void AmbrellisConfiguration::WireHandlers() {
  // tabBarClicked reports a 0-based tab, while the click handlers take page numbers from 1. The
  // tab is selected here so that it already shows as current when the handler runs.
  connect(TabStripMain, &QTabBar::tabBarClicked, this, [this](int index) {
    TabStripMain->setCurrentIndex(index);
    TabStripMain_Click(index + 1);
  });
  connect(TabStripRules, &QTabBar::tabBarClicked, this, [this](int index) {
    TabStripRules->setCurrentIndex(index);
    TabStripRules_Click(index + 1);
  });
  // activated fires only on a user's choice, not on setCurrentIndex. The index changes that
  // SetRule and ShowRuleList make therefore never come back here.
  connect(ComboFolderRule, &QComboBox::activated, this, [this](int index) { ComboFolderRule_Click(index); });
  // The filter lets focus on the list store the shown rule and show its help text
  // (ComboFolderRule_GotFocus).
  ComboFolderRule->installEventFilter(this);
  connect(ButtonRuleAdd, &QPushButton::clicked, this, [this] { ButtonRuleAdd_Click(); });
  connect(ButtonRuleCopy, &QPushButton::clicked, this, [this] { ButtonRuleCopy_Click(); });
  connect(ButtonRuleRename, &QPushButton::clicked, this, [this] { ButtonRuleRename_Click(); });
  connect(ButtonRuleRemove, &QPushButton::clicked, this, [this] { ButtonRuleRemove_Click(); });
  connect(ButtonMoveUp, &QPushButton::clicked, this, [this] { ButtonMoveUp_Click(); });
  connect(ButtonMoveDown, &QPushButton::clicked, this, [this] { ButtonMoveDown_Click(); });
  // Filtered so that focus on each of these buttons writes its own help text into LabelRuleHelp.
  for (QPushButton* button : {ButtonRuleAdd, ButtonRuleCopy, ButtonRuleRename, ButtonRuleRemove})
    button->installEventFilter(this);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOK_Click(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancel_Click(); });
  connect(TVRules, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { TVRules_Expand(node); });
  // The tree itself gets focus events for the help text, but mouse releases arrive at its
  // viewport, so both are filtered to open the selection menu on a right click.
  TVRules->installEventFilter(this);
  TVRules->viewport()->installEventFilter(this);
  connect(MNSelectAll, &QAction::triggered, this, [this] { MNSelectAll_Click(); });
  connect(MNDeselectAll, &QAction::triggered, this, [this] { MNDeselectAll_Click(); });
  // Filtered so that a click on a label moves focus to its buddy control.
  for (QLabel* label : {LabelRuleName, LabelRuleFolderForm, LabelRuleProfileForm, LabelRulePurpose,
                        LabelProfileExcludeColumn})
    label->installEventFilter(this);
  WireTemplateHandlers();
  WireTextHandlers();
  WireCheckHandlers();
}

// The template and text box filters see each event first; when either consumes it, none of the
// checks below run. Otherwise every matching branch runs, and the event is still passed on through
// QWidget::eventFilter.
bool AmbrellisConfiguration::eventFilter(QObject* watched, QEvent* event) {
  if (TemplateEvent(watched, event) || TextBoxEvent(watched, event)) return true;
  if (event->type() == QEvent::FocusOut) {
    if (watched == ComboPeopleWSColumn) ComboPeopleWSColumn_LostFocus();
    if (watched == TextRuleQuickSearchDateRange) TextRuleQuickSearchDateRange_LostFocus();
    if (watched == TextWorkspaceDocAge) TextWorkspaceDocAge_LostFocus();
  }
  // Every focus arrival on a filtered control shows that control's field help.
  if (event->type() == QEvent::FocusIn) ShowFieldHelp(watched);
  if (event->type() == QEvent::FocusIn) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus that returns because the window was activated or a pop-up closed (such as the combo's
    // own drop-down) is not counted. The rule is stored only when the user tabs or clicks into the
    // list.
    const bool byUser = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    if (watched == ComboFolderRule && byUser) ComboFolderRule_GotFocus();
    // Read once for the button help texts. With "Clients" selected, Copy's help reads "...based
    // upon the Clients rule."
    const QString rule = ComboFolderRule->currentText();
    if (watched == ButtonRuleAdd) LabelRuleHelp->setText(kNewRuleHelp);
    if (watched == ButtonRuleCopy)
      LabelRuleHelp->setText(
          QStringLiteral("Press this button to create a new rule that is based upon the %1 rule.").arg(rule));
    if (watched == ButtonRuleRemove)
      LabelRuleHelp->setText(QStringLiteral("Press this button to remove the %1 rule.").arg(rule));
    if (watched == ButtonRuleRename)
      LabelRuleHelp->setText(QStringLiteral("Press this button to rename the %1 rule.").arg(rule));
    if (watched == TVRules)
      LabelLibrariesHelp->setText(
          QStringLiteral(
              "Select (check) the libraries to which you wish to save the current settings and rules. "
              "\r\n\r\n") +
          QStringLiteral(
              "If you wish to exclude a specific rule within a specific library, double-click on the "
              "library in order to display the ") +
          QStringLiteral("list of rules for that library, and deselect (uncheck) the rule."));
  }
  // The libraries help is shown only while the tree holds focus.
  if (event->type() == QEvent::FocusOut && watched == TVRules) LabelLibrariesHelp->clear();
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == TVRules->viewport() && mouse->button() == Qt::RightButton) {
      const QList<QTreeWidgetItem*> selected = TVRules->selectedItems();
      // The menu wording follows the first selected item. An item with a parent is a rule under a
      // library; a top-level item, or no selection at all, counts as libraries.
      const bool rules = !selected.isEmpty() && selected.first()->parent();
      MNSelectAll->setText(rules ? QStringLiteral("Select all rules")
                                 : QStringLiteral("Select all libraries"));
      MNDeselectAll->setText(rules ? QStringLiteral("De-Select all rules")
                                   : QStringLiteral("De-Select all libraries"));
      MNSelMain->popup(mouse->globalPosition().toPoint());
    }
    // This makes a label act like its control: releasing the mouse on it focuses the buddy.
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->buddy()) label->buddy()->setFocus();
  }
  return QWidget::eventFilter(watched, event);
}

void AmbrellisConfiguration::closeEvent(QCloseEvent* event) {
  // The window has no close box; Alt+F4 and the like count as Exit.
  event->ignore();
  ButtonCancel_Click();
}

void AmbrellisConfiguration::keyPressEvent(QKeyEvent* event) {
  // Esc is Exit, as on the Exit button.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    ButtonCancel_Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// --- Rule binding ---------------------------------------------------------------------------------

RuleControls AmbrellisConfiguration::ReadRuleControls() const {
  // Takes a snapshot of every rule control. Combos with free or added text are read by text;
  // fixed-choice combos are read by index. Check boxes go through CheckValueOf for each field in
  // RuleChecks.
  RuleControls form;
  form.Criteria = StoredTextOf(TextFolderRule);
  form.Template = TemplateLevels();
  form.Security = StoredTextOf(TextFolderSecurity);
  form.FolderForm = ComboFolderForm->currentText();
  form.ProfileForm = ComboProfileForm->currentText();
  form.Purpose = ComboRulePurpose->currentText();
  form.MasterLibrary = ComboRuleMasterLibrary->currentText();
  form.AuthorSource = ComboAuthorSource->currentText();
  form.DocTypeSource = ComboDocTypeSource->currentText();
  form.WorkspaceAuthor = ComboWorkspaceAuthor->currentIndex();
  form.WorkspaceTypist = ComboWorkspaceTypist->currentIndex();
  form.AutofolderLevel = ComboAutoFolder->currentIndex();
  form.EmailLevel = ComboEmailLevel->currentIndex();
  form.QuickSearchFilter = ComboQuickSearchFilter->currentIndex();
  form.AutobuilderText = StoredTextOf(TextAutobuilder);
  form.WorkspaceDocAge = TextWorkspaceDocAge->text();
  form.WorkspaceName = StoredTextOf(TextRuleWorkspaceName);
  form.WorkspaceGroup = StoredTextOf(TextWorkspaceGroup);
  form.QuickSearchDateRange = TextRuleQuickSearchDateRange->text();
  form.EmailTemplate = StoredTextOf(TextEmailTemplate);
  for (const auto& [field, box] : RuleChecks) form.Checks[field] = CheckValueOf(box->checkState());
  return form;
}

namespace {

// Selects the entry with exactly this text; a value no entry holds is offered as an entry of its own,
// so that showing a rule never changes what it holds.
void SelectText(QComboBox* combo, const QString& text) {
  int index = combo->findText(text, Qt::MatchExactly);
  if (index < 0) {
    // The added entry stays in the list afterwards. A form holding "Legal" where no entry matches
    // appends "Legal" at the end and selects it.
    combo->addItem(text);
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

}  // namespace

// Reverses ReadRuleControls: text-valued combos go through SelectText, and index-valued combos get
// the stored index back.
void AmbrellisConfiguration::ShowRuleControls(const RuleControls& form) {
  ShowStoredText(TextFolderRule, form.Criteria);
  ShowTemplate(form.Template);
  ShowStoredText(TextFolderSecurity, form.Security);
  for (const auto& [field, box] : RuleChecks) box->setCheckState(CheckStateOf(form.Checks.value(field)));
  ComboWorkspaceAuthor->setCurrentIndex(form.WorkspaceAuthor);
  ComboWorkspaceTypist->setCurrentIndex(form.WorkspaceTypist);
  SelectText(ComboAuthorSource, form.AuthorSource);
  ComboAutoFolder->setCurrentIndex(form.AutofolderLevel);
  ShowStoredText(TextAutobuilder, form.AutobuilderText);
  TextWorkspaceDocAge->setText(form.WorkspaceDocAge);
  ShowStoredText(TextRuleWorkspaceName, form.WorkspaceName);
  SelectText(ComboDocTypeSource, form.DocTypeSource);
  ShowStoredText(TextWorkspaceGroup, form.WorkspaceGroup);
  ComboQuickSearchFilter->setCurrentIndex(form.QuickSearchFilter);
  ShowWhole(TextRuleQuickSearchDateRange, form.QuickSearchDateRange);
  ShowStoredText(TextEmailTemplate, form.EmailTemplate);
  ComboEmailLevel->setCurrentIndex(form.EmailLevel);
  SelectText(ComboRuleMasterLibrary, form.MasterLibrary);
  SelectText(ComboFolderForm, form.FolderForm);
  SelectText(ComboProfileForm, form.ProfileForm);
  SelectText(ComboRulePurpose, form.Purpose);
}

RuleShown AmbrellisConfiguration::SetRule(int currentRule, int orgRule) {
  // amb::SetRule stores these control values into rule orgRule and fills `form` with rule
  // currentRule. For example, SetRule(0, 3) from ComboFolderRule_GotFocus stores rule 3.
  RuleControls form = ReadRuleControls();
  const RuleShown shown = amb::SetRule(state_, editor_, currentRule, orgRule, form);
  // Only a Shown result changes the screen; on any other result the controls keep what the user
  // sees.
  if (shown == RuleShown::Shown) {
    ShowRuleControls(form);
    // Blocked so that handlers connected to the combo's signals do not react to this move. Rule 4
    // selects index 3.
    const QSignalBlocker quiet(ComboFolderRule);
    ComboFolderRule->setCurrentIndex(currentRule - 1);
  }
  // A refusal leaves the buttons as they were, matching the unchanged screen.
  if (shown != RuleShown::Refused) ApplyRuleButtons();
  return shown;
}

void AmbrellisConfiguration::ApplyRuleButtons() {
  // The button states come only from the list size and the selected position, for example no Move
  // Up on the first rule.
  const RuleButtons buttons = RuleButtonStates(ComboFolderRule->count(), ComboFolderRule->currentIndex());
  ButtonRuleRemove->setEnabled(buttons.Remove);
  ButtonRuleRename->setEnabled(buttons.Rename);
  ButtonMoveUp->setEnabled(buttons.MoveUp);
  ButtonMoveDown->setEnabled(buttons.MoveDown);
}

void AmbrellisConfiguration::SetRuleCaption() {
  // For the "Clients" rule the frame title reads " Clients settings: ".
  FrameRuleDescription->setTitle(u' ' + ComboFolderRule->currentText() + QStringLiteral(" settings: "));
}

void AmbrellisConfiguration::ComboFolderRule_Click(int index) {
  // While the editor state sets IgnoreRuleListClick, choices in the list do nothing.
  if (editor_.IgnoreRuleListClick) return;
  const int picked = index + 1;
  {
    // Blocked so that selecting the picked entry here fires no further combo signals.
    const QSignalBlocker quiet(ComboFolderRule);
    ComboFolderRule->setCurrentIndex(index);
  }
  RuleControls form = ReadRuleControls();
  // The controls on screen belong to ShownRule, so they are stored there before the picked rule is
  // loaded into `form`.
  const RuleShown shown = amb::SetRule(state_, editor_, picked, editor_.ShownRule, form);
  if (shown == RuleShown::Refused) {
    // The rule that was shown stays shown, with its controls as they were.
    const QSignalBlocker quiet(ComboFolderRule);
    // The list goes back to the rule still on screen, so the list and the controls never disagree.
    ComboFolderRule->setCurrentIndex(editor_.ShownRule - 1);
    return;
  }
  if (shown == RuleShown::Shown) ShowRuleControls(form);
  ApplyRuleButtons();
  // Updated only after success, so that after a refusal ShownRule still names the rule whose
  // controls are shown.
  editor_.ShownRule = picked;
  SetRuleCaption();
}

void AmbrellisConfiguration::ComboFolderRule_GotFocus() {
  // Syncs ShownRule with the list before storing. The 0 stores the controls into that rule without
  // showing another.
  editor_.ShownRule = ComboFolderRule->currentIndex() + 1;
  SetRule(0, editor_.ShownRule);
  LabelRuleHelp->setText(RuleListHelp());
}

// --- Rule list commands ---------------------------------------------------------------------------

void AmbrellisConfiguration::ShowRuleList() {
  // Rebuilding the list would emit index changes; blocking keeps handlers out. A ShownRule of 0
  // gives index -1, which means no selection.
  const QSignalBlocker quiet(ComboFolderRule);
  ComboFolderRule->clear();
  ComboFolderRule->addItems(editor_.RuleList);
  ComboFolderRule->setCurrentIndex(editor_.ShownRule - 1);
}

// When a command changed nothing, the screen is left alone. Otherwise the list, the controls (from
// the form the command may have filled) and the buttons are refreshed. When the set of rules
// changed, the library tree is reset so each library lists its rules anew.
void AmbrellisConfiguration::AfterListCommand(bool changed, bool resetLibraries, const RuleControls& form) {
  if (!changed) return;
  ShowRuleList();
  ShowRuleControls(form);
  ApplyRuleButtons();
  if (resetLibraries) ResetLibrariesTree();
  QApplication::restoreOverrideCursor();
}

void AmbrellisConfiguration::ButtonRuleAdd_Click() {
  RuleControls form = ReadRuleControls();
  const RuleListChange change = NewRuleCommand(state_, editor_, form);
  AfterListCommand(change.Changed, change.ResetLibraries, form);
  if (!change.Changed) return;
  // A new rule opens the column picker at once, so tokens can be dragged into its empty criteria.
  SetRuleCaption();
  Button_Columns_Click();
}

void AmbrellisConfiguration::ButtonRuleCopy_Click() {
  RuleControls form = ReadRuleControls();
  const RuleListChange change = CopyRuleCommand(state_, editor_, form);
  AfterListCommand(change.Changed, change.ResetLibraries, form);
  if (change.Changed) SetRuleCaption();
}

void AmbrellisConfiguration::ButtonRuleRename_Click() {
  // Rename and remove take no form. The controls are read only so that the current values show
  // again once the list is rebuilt.
  const RuleControls form = ReadRuleControls();
  const RuleListChange change = RenameRuleCommand(state_, editor_);
  AfterListCommand(change.Changed, change.ResetLibraries, form);
}

void AmbrellisConfiguration::ButtonRuleRemove_Click() {
  const RuleControls form = ReadRuleControls();
  const RuleListChange change = RemoveRuleCommand(state_, editor_);
  AfterListCommand(change.Changed, change.ResetLibraries, form);
}

void AmbrellisConfiguration::ButtonMoveUp_Click() {
  RuleControls form = ReadRuleControls();
  // false moves the shown rule up, true moves it down.
  const RuleListChange change = MoveRuleCommand(state_, editor_, form, false);
  AfterListCommand(change.Changed, change.ResetLibraries, form);
}

void AmbrellisConfiguration::ButtonMoveDown_Click() {
  RuleControls form = ReadRuleControls();
  const RuleListChange change = MoveRuleCommand(state_, editor_, form, true);
  AfterListCommand(change.Changed, change.ResetLibraries, form);
}

// --- Tabs -------------------------------------------------------------------------------------------

void AmbrellisConfiguration::TabStripMain_Click(int index) {
  LabelLibrariesHelp->clear();
  LabelGeneralHelp->clear();
  LabelRuleHelp->clear();
  // The help labels are cleared even for an index outside 1 to 3.
  if (index < 1 || index > 3) return;
  FrameGeneral->setVisible(index == 1);
  FrameRuleMain->setVisible(index == 2);
  FrameLibraries->setVisible(index == 3);
  // Column tokens can be dragged into the editor only while the Rules page is shown.
  ColumnDragEnabled = index == 2;
  if (index == 2) {
    SetRuleCaption();
    // Re-runs the current rule tab (0-based, hence +1) so that its frames, the column frame and
    // focus are restored.
    TabStripRules_Click(TabStripRules->currentIndex() + 1);
    return;
  }
  FrameRuleDescription->setTitle(QString());
  if (index == 1) ComboProfileExcludeColumn->setFocus();
  if (index == 3) TVRules->setFocus();
}

void AmbrellisConfiguration::TabStripRules_Click(int index) {
  LabelLibrariesHelp->clear();
  LabelGeneralHelp->clear();
  LabelRuleHelp->clear();
  // The pages are numbered 1 to 7; frames[n-1] and focus[n-1] belong to page n, so the two arrays
  // must stay in the same order.
  if (index < 1 || index > 7) return;
  // The column frame shows only on pages 2 (criteria) and 3 (template), the pages that take column
  // tokens.
  FrameShowColumns->setVisible(index == 2 || index == 3);
  QGroupBox* const frames[] = {FrameRuleDefinition, FrameRuleParameters, FrameRuleTemplate,
                               FrameRuleSecurity,   FrameRuleOptions,    FrameRuleWorkspace,
                               FrameRuleAutobuilder};
  QWidget* const focus[] = {ComboFolderRule,
                            TextFolderRule,
                            TreeFolderTemplate,
                            TextFolderSecurity,
                            RuleChecks[RuleAutoCreateFolders],
                            ComboWorkspaceAuthor,
                            TextWorkspaceDocAge};
  for (int i = 0; i < 7; ++i) frames[i]->setVisible(i == index - 1);
  if (index == 7) FrameRuleAutobuilder->raise();
  FrameShowColumns->raise();
  // TabFocusReason counts as a user's focus, so moving to page 1 runs ComboFolderRule_GotFocus
  // through the event filter.
  focus[index - 1]->setFocus(Qt::TabFocusReason);
}

// --- Exit -------------------------------------------------------------------------------------------

void AmbrellisConfiguration::StoreMarksAndPosition() {
  // Records the checked state of each library and of each child listed under it, matched by text,
  // for StoreSelectionMarks.
  std::vector<MarkedNode> marks;
  for (int i = 0; i < TVRules->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* library = TVRules->topLevelItem(i);
    MarkedNode node{library->text(0), library->checkState(0) == Qt::Checked, {}};
    for (int j = 0; j < library->childCount(); ++j)
      node.Children.emplace_back(library->child(j)->text(0), library->child(j)->checkState(0) == Qt::Checked);
    marks.push_back(std::move(node));
  }
  StoreSelectionMarks(state_, marks);
  // frameGeometry includes the window frame, so the stored corner is the outer top-left. It is
  // saved in twips.
  const QPoint at = frameGeometry().topLeft();
  StoreEditorPositionTwips(state_, {PixelsToTwips(at.x()), PixelsToTwips(at.y())});
}

bool AmbrellisConfiguration::ButtonCancel_Click() {
  // The exit question is asked only when rules are unsaved and no code set SuppressExitPrompt. Any
  // answer but Yes returns false with the window still open.
  if (!editor_.RulesSaved && !SuppressExitPrompt &&
      ShowMessage(state_,
                  QStringLiteral(
                      "Are you sure you want to exit? Any changes or additions that were not saved will be "
                      "lost."),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Lets the wait cursor appear before the marks and position are stored.
  if (state_.Ui) state_.Ui->PumpEvents();
  StoreMarksAndPosition();
  // After a save, the user is advised to restart before the window goes.
  if (editor_.RulesSaved)
    ShowMessage(
        state_,
        QStringLiteral("It is strongly recommended that you exit and restart %1 to ensure that all the "
                       "configuration values are available.")
            .arg(kProductName),
        BoxIcon::Information);
  // From here the window is taken down: no more column drags, the picker and help window closed,
  // and the picker button reset for the next opening.
  ColumnDragEnabled = false;
  if (ColumnsWindowOpen && columns_) columns_->hide();
  if (help_ && help_->isVisible()) help_->close();
  Button_Columns->setText(QStringLiteral("Show Columns"));
  hide();
  ColumnsWindowOpen = false;
  // Control goes back to the main window once the editor is hidden.
  owner_.ShowMainWindow();
  QApplication::restoreOverrideCursor();
  return true;
}

bool AmbrellisConfiguration::Form_Unload() {
  // Unloading is Exit; a No answer keeps the window.
  return ButtonCancel_Click();
}

// --- Save -------------------------------------------------------------------------------------------

void AmbrellisConfiguration::ButtonOK_Click() {
  SaveSteps steps;
  // TabStripMain counts from 0 here, so 2 is the Libraries page. Saving from any other page asks
  // first.
  steps.AskFirst = TabStripMain->currentIndex() != 2;
  steps.GeneralSettings = [this] { return ReadGeneralSettings(); };
  steps.PrepareLibraries = [this] {
    // Stores the shown rule, then moves to the Libraries page (tab 2 is page 3). Each library is
    // expanded so that its rules are listed, and the marks are collected.
    SetRule(0, editor_.ShownRule);
    TabStripMain->setCurrentIndex(2);
    TabStripMain_Click(3);
    std::vector<SaveLibraryNode> libraries;
    for (int i = 0; i < TVRules->topLevelItemCount(); ++i) {
      QTreeWidgetItem* library = TVRules->topLevelItem(i);
      TVRules_Expand(library);
      SaveLibraryNode node{library->text(0), library->checkState(0) == Qt::Checked, {}};
      for (int j = 0; j < library->childCount(); ++j)
        node.Rules.push_back({library->child(j)->text(0), library->child(j)->checkState(0) == Qt::Checked});
      libraries.push_back(std::move(node));
    }
    return libraries;
  };
  // Marks are written back by position, stopping at whichever is shorter: the tree or the list.
  steps.ShowMarks = [this](const std::vector<SaveLibraryNode>& libraries) {
    for (int i = 0; i < TVRules->topLevelItemCount() && i < static_cast<int>(libraries.size()); ++i) {
      QTreeWidgetItem* library = TVRules->topLevelItem(i);
      const SaveLibraryNode& marks = libraries[static_cast<size_t>(i)];
      library->setCheckState(0, marks.Checked ? Qt::Checked : Qt::Unchecked);
      for (int j = 0; j < library->childCount() && j < static_cast<int>(marks.Rules.size()); ++j)
        library->child(j)->setCheckState(
            0, marks.Rules[static_cast<size_t>(j)].Checked ? Qt::Checked : Qt::Unchecked);
    }
  };
  steps.Status = [this](const QString& text) { LabelStatus->setText(text); };
  steps.StatusText = [this] { return LabelStatus->text(); };
  steps.RebuildMainTree = [this] { owner_.RebuildMainLibraryTree(); };
  // After saving, the rules are read again and every control is refilled from them.
  steps.Reload = [this] {
    RetrieveRules(state_);
    Form_Load();
  };
  SaveRulesAndSettings(state_, editor_, steps);
  // Brings the editor back to the front once the save has finished.
  activateWindow();
}

GeneralSettingsForm AmbrellisConfiguration::ReadGeneralSettings() const {
  // Collects the General page. The free-text combos are read by text, and the check boxes go
  // through CheckValueOf.
  GeneralSettingsForm form;
  form.ProfileExcludeColumn = ComboProfileExcludeColumn->currentText();
  form.DefaultWorkspace = StoredTextOf(TextDefaultWorkspace);
  form.EmailServer = StoredTextOf(TextEMailServer);
  form.DefaultFolderLibrary = ComboDefaultFolderLibrary->currentText();
  form.MaxItemsToSort = TextMaxItemsToSort->text();
  form.ContinueOnMove = CheckValueOf(CheckContinueOnMove->checkState());
  form.ReprofileOnMove = CheckValueOf(CheckReProfileOnMove->checkState());
  form.WorkspaceThisUser = CheckValueOf(CheckWorkspaceThisUser->checkState());
  form.TopLevelWarning = CheckValueOf(CheckTopLevelWarning->checkState());
  form.DoDeletedDocs = CheckValueOf(CheckDoDeletedDocs->checkState());
  form.PeopleWsColumn = ComboPeopleWSColumn->currentText();
  form.PeopleWsValue = StoredTextOf(TextPeopleWSValue);
  return form;
}

}  // namespace amb
