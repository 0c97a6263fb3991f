// The rules editor window as it opens: lists and settings filled, the rules and libraries trees built.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/rules/RuleRecord.h"
#include "editor/EditorLists.h"
#include "editor/RulesSave.h"
#include "editor/SelectionMarks.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "widgets/ControlBuilders.h"
#include "widgets/TypedLine.h"

namespace amb {

namespace {

// Replaces the combo's entries with its signals blocked, so handlers wired to the combo do not run
// for the clearing or for each added item. It then selects the first entry, or nothing (index -1)
// when the list is empty.
void Fill(QComboBox* combo, const QStringList& entries) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  combo->addItems(entries);
  combo->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

// Selects the entry that equals the stored value. A value no entry holds (a column or library gone
// or out of reach from here) is offered as an entry of its own, so that the save keeps it.
void Select(QComboBox* combo, const QString& text) {
  if (text.isEmpty()) return;
  int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) {
    combo->addItem(text);
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

// Lets the UI port process pending events so that status text set just before it is drawn during
// the load. It does nothing when no UI port is attached.
void Pump(SharedState& state) {
  if (state.Ui) state.Ui->PumpEvents();
}

}  // namespace

// Returns before any status, cursor or enabled change when LibraryObjectMissing reports true, so
// nothing needs undoing on that path. Otherwise the main status text is saved and restored at the
// end, and the wait cursor is pushed once and popped once. The window stays disabled while the
// lists, settings and libraries tree are filled, and it is shown before the first rule is set.
void AmbrellisConfiguration::Form_Load() {
  if (LibraryObjectMissing(state_)) return;
  const QString mainStatus = state_.Ui ? state_.Ui->StatusText() : QString();
  if (state_.Ui) state_.Ui->SetStatusText(QStringLiteral("Loading configuration form"));
  const QString library = ConnectedLibraryName(state_);
  setWindowTitle(QStringLiteral("Ambrellis\u2122 Configuration and Rules Definition for library ") + library);
  LabelStatus->setText(QStringLiteral("Retrieving settings from library ") + library);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Pump(state_);
  // The stored position is in twips and is converted to pixels here. After show, the frame's real
  // top-left is converted back and stored, so the position kept is the one the window actually
  // took.
  const QPoint at = EditorPositionTwips(state_);
  move(TwipsToPixels(at.x()), TwipsToPixels(at.y()));
  setEnabled(false);
  // Each load starts from a fresh editor state. Copying the shared RulesLoads value lets
  // HoldsRulesInMemory later compare against it.
  editor_ = RuleEditorState{};
  editor_.RulesLoad = state_.Rules.RulesLoads;
  FillLists();
  FillGeneralSettings();
  FillLibrariesTree();
  // Another workstation may save to any of them before this editor does.
  editor_.OtherLibraryRows = ReadOtherLibrariesRows(state_, SessionLibraryNames(state_));
  if (state_.Library.SecuringTableExists)
    setWindowTitle(windowTitle() + QStringLiteral(" (TrelWall installed)"));
  Pump(state_);
  show();
  const QPoint shownAt = frameGeometry().topLeft();
  TakeEditorPositionAsShown(state_, {PixelsToTwips(shownAt.x()), PixelsToTwips(shownAt.y())});
  // The handler is called directly because Qt emits no change signal when tab 0 was already
  // current.
  TabStripMain->setCurrentIndex(0);
  TabStripMain_Click(1);
  LabelStatus->setText(QStringLiteral("Setting Rules"));
  // Rule slots are 1-based: slot 0 is skipped, and the loop stops at RuleCount or at the array's
  // end, whichever comes first. For example, RuleCount 5 with an array of size 4 lists the names
  // in slots 1 to 3.
  for (int k = 1; k <= state_.Rules.RuleCount && k < static_cast<int>(state_.Rules.RulesArray.size()); ++k)
    editor_.RuleList << state_.Rules.RulesArray[static_cast<size_t>(k)][RuleName];
  ShowRuleList();
  // With no rules, only the rule buttons are brought into line, and no rule is set or captioned.
  if (state_.Rules.RuleCount > 0) {
    // A rule 1 the controls cannot show is not taken as shown: the empty controls would be stored
    // into it when another rule is picked.
    if (SetRule(1, 0) == RuleShown::Shown) editor_.ShownRule = 1;
    SetRuleCaption();
  } else {
    ApplyRuleButtons();
  }
  // The tooltip names the sender only when an address is known; otherwise it is left as it was.
  if (!state_.Library.UserEmailAddress.isEmpty())
    TextEMailServer->setToolTip(QStringLiteral("Email sender is ") + state_.Library.UserEmailAddress);
  ButtonTest->setEnabled(state_.Program.MailAvailable);
  WriteLog(state_, DashLine());
  ColumnDragEnabled = false;
  LabelStatus->setText(
      QStringLiteral("Press F1 for help on templates and security, F2 to view today's log."));
  // Restores the main window's status text that was read at the start, then pops the single
  // override cursor pushed above.
  if (state_.Ui) state_.Ui->SetStatusText(mainStatus);
  QApplication::restoreOverrideCursor();
  setEnabled(true);
  activateWindow();
}

// True while the shared RulesLoads value still equals the one copied in Form_Load; any change to
// it since then makes this false.
bool AmbrellisConfiguration::HoldsRulesInMemory() const {
  return editor_.RulesLoad == state_.Rules.RulesLoads;
}

// Fills every choice list from the session and the shared rules. The stored exclude column,
// people-workspace column and default folder library are put back through Select, which adds them
// as entries when they are absent. The method ends by copying four of the lists into
// editor_.Lists.
void AmbrellisConfiguration::FillLists() {
  LabelStatus->setText(QStringLiteral("Retrieving Forms"));
  Pump(state_);
  // The folder-form and profile-form combos share one sorted list that includes the default form
  // choice.
  const QStringList forms = SortedChoices(QStringList{kDefaultFormChoice} + ProfileFormNames(state_));
  Fill(ComboFolderForm, forms);
  Fill(ComboProfileForm, forms);
  Fill(ComboRulePurpose, SortedChoices(PurposeEntries()));
  LabelStatus->setText(QStringLiteral("Retrieving ComboProfileExcludeColumn"));
  Fill(ComboProfileExcludeColumn, SortedChoices(QStringList{kNoneChoice} + ProfileCheckBoxColumns(state_)));
  Select(ComboProfileExcludeColumn, state_.Rules.ProfileExcludeColumn);
  LabelStatus->setText(QStringLiteral("Retrieving ComboPeopleWSColumn"));
  Fill(ComboPeopleWSColumn, SortedChoices(QStringList{kNoneChoice} + PeopleWorkspaceColumns(state_)));
  Select(ComboPeopleWSColumn, state_.Rules.PeopleWsColumn);
  ShowWhole(TextPeopleWSValue, state_.Rules.PeopleWsValue);
  Fill(ComboAutoFolder, LevelEntries());
  LabelStatus->setText(QStringLiteral("Setting Author and DocumentType Source Column"));
  Fill(ComboAuthorSource, AuthorSourceEntries());
  Fill(ComboDocTypeSource, DocTypeSourceEntries());
  for (QComboBox* combo : {ComboWorkspaceAuthor, ComboWorkspaceTypist, ComboEmailLevel})
    Fill(combo, LevelEntries());
  Fill(ComboQuickSearchFilter, QuickSearchFilterEntries());
  const QStringList libraries = SessionLibraryNames(state_);
  Fill(ComboRuleMasterLibrary,
       SortedChoices(QStringList{kNoneChoice, QStringLiteral("[AUTHOR]"), QStringLiteral("[TYPIST]")} +
                     libraries));
  Fill(ComboDefaultFolderLibrary, SortedChoices(QStringList{kNoneChoice} + libraries));
  Select(ComboDefaultFolderLibrary, state_.Rules.DefaultFolderLibrary);
  // With exactly one library in the session, both library combos are disabled; with none or
  // several, they stay enabled.
  ComboRuleMasterLibrary->setEnabled(libraries.size() != 1);
  ComboDefaultFolderLibrary->setEnabled(libraries.size() != 1);
  Fill(ComboVarsLookup, {QStringLiteral("%AUTHOR%"), QStringLiteral("%AUTHOR.PRIMARY_GROUP%"),
                         QStringLiteral("%TYPIST%"), QStringLiteral("%TYPIST.PRIMARY_GROUP%")});
  // Reads every item's text in combo order, index 0 first.
  const auto entries = [](QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
  };
  // The order here is folder forms, profile forms, purposes, then master libraries.
  editor_.Lists = {entries(ComboFolderForm), entries(ComboProfileForm), entries(ComboRulePurpose),
                   entries(ComboRuleMasterLibrary)};
}

// Integer flags from the shared rules become check states through CheckStateOf, and the sort limit
// is shown as a whole number.
void AmbrellisConfiguration::FillGeneralSettings() {
  const auto& rules = state_.Rules;
  ShowWhole(TextDefaultWorkspace, rules.DefaultWorkspace);
  ShowWhole(TextEMailServer, rules.EmailServer);
  const auto state = [](int value) { return CheckStateOf(value); };
  CheckContinueOnMove->setCheckState(state(rules.ContinueOnMove));
  CheckReProfileOnMove->setCheckState(state(rules.ReprofileOnMove));
  CheckWorkspaceThisUser->setCheckState(state(rules.WorkspaceThisUser));
  CheckTopLevelWarning->setCheckState(state(rules.TopLevelWarning));
  CheckDoDeletedDocs->setCheckState(state(rules.DoDeletedDocs));
  TextMaxItemsToSort->setText(FormatWhole(rules.MaxItemsToSort));
}

// Adds one checkable top node per session library, each with a single placeholder child so that it
// shows an expander. Real rule nodes are built only on expansion, in TVRules_Expand. Signals stay
// blocked so that the check marks set here fire no handlers.
void AmbrellisConfiguration::FillLibrariesTree() {
  const QSignalBlocker quiet(TVRules);
  TVRules->clear();
  for (const QString& library : SessionLibraryNames(state_)) {
    QTreeWidgetItem* node = AddCheckNode(TVRules, nullptr, library, LibraryStartsChecked(state_, library));
    AddCheckNode(TVRules, node, kRulesNodePlaceholder, false);
  }
}

// Acts only on a top-level node whose only child is the placeholder, so expanding a node a second
// time, or expanding a rule node, does nothing. The placeholder is replaced by one node per listed
// rule, each checked as RuleStartsChecked decides for this library.
void AmbrellisConfiguration::TVRules_Expand(QTreeWidgetItem* node) {
  if (!node || node->parent() || node->childCount() != 1 || node->child(0)->text(0) != kRulesNodePlaceholder)
    return;
  {
    const QSignalBlocker quiet(TVRules);
    // takeChild detaches the placeholder from the tree, which therefore no longer owns it; delete
    // frees it.
    delete node->takeChild(0);
    for (const QString& rule : ListedRuleNames(state_))
      AddCheckNode(TVRules, node, rule, RuleStartsChecked(state_, node->text(0), rule));
  }
  Pump(state_);
}

// Returns each library node to its unexpanded state with only the placeholder under it, so the
// next expansion rebuilds the rule nodes and reads their check marks again.
void AmbrellisConfiguration::ResetLibrariesTree() {
  const QSignalBlocker quiet(TVRules);
  for (int i = TVRules->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* library = TVRules->topLevelItem(i);
    qDeleteAll(library->takeChildren());
    library->setExpanded(false);
    AddCheckNode(TVRules, library, kRulesNodePlaceholder, false);
  }
}

// Sets the check on every sibling of the first selected node: either the rule nodes under one
// library, or all library nodes when a library is selected. Nothing happens when nothing is
// selected. Signals are not blocked here, so check-change handlers run once for each node.
void AmbrellisConfiguration::MarkLevel(bool checked) {
  const QList<QTreeWidgetItem*> selected = TVRules->selectedItems();
  if (selected.isEmpty()) return;
  QTreeWidgetItem* parent = selected.first()->parent();
  const int count = parent ? parent->childCount() : TVRules->topLevelItemCount();
  for (int i = 0; i < count; ++i)
    (parent ? parent->child(i) : TVRules->topLevelItem(i))
        ->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void AmbrellisConfiguration::MNSelectAll_Click() {
  MarkLevel(true);
}

void AmbrellisConfiguration::MNDeselectAll_Click() {
  MarkLevel(false);
}

}  // namespace amb
