#pragma once
// The rules editor window: the general settings, the rules one at a time on seven pages, and the
// libraries the rules and settings are saved to. Its controls carry their names as members and as
// objectNames; the work is done by the editor's logic, the window only moves values in and out.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "editor/FieldChecks.h"
#include "editor/RuleBinding.h"
#include "editor/SaveRows.h"
#include "editor/TemplateChain.h"
#include "editor/window/TrelLookupHandOff.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace amb {

struct SharedState;
class EditorOwner;
class LookupHandOff;
class AmbrellisColumns;
class FormHelpText;

class AmbrellisConfiguration : public QWidget {
  Q_OBJECT
 public:
  AmbrellisConfiguration(SharedState& state, EditorOwner& owner, LookupHandOff* lookup,
                         QWidget* parent = nullptr);
  ~AmbrellisConfiguration() override;

  // Fills every list and control from the connected library and shows rule 1.
  void Form_Load();
  // Stores the controls into rule `orgRule` and shows rule `currentRule` (0: neither).
  RuleShown SetRule(int currentRule, int orgRule);
  // Exit: false when the user chose to stay.
  bool ButtonCancel_Click();
  // Exit's steps before the window goes; false when the user chose to keep it.
  bool Form_Unload();
  // The rule records in memory are still those the editor was loaded on.
  bool HoldsRulesInMemory() const;

  void TabStripMain_Click(int index);   // 1 General, 2 Rules, 3 Libraries
  void TabStripRules_Click(int index);  // 1 to 7
  void ComboFolderRule_Click(int index);
  void ComboFolderRule_GotFocus();
  void ButtonOK_Click();
  void ButtonRuleAdd_Click();
  void ButtonRuleCopy_Click();
  void ButtonRuleRename_Click();
  void ButtonRuleRemove_Click();
  void ButtonMoveUp_Click();
  void ButtonMoveDown_Click();
  void TVRules_Expand(QTreeWidgetItem* node);
  void MNSelectAll_Click();
  void MNDeselectAll_Click();
  // Every library node back to its placeholder, so that the next expansion lists the rules anew.
  void ResetLibrariesTree();

  // The folder template tree (its levels, numbered from 1).
  void MNTemplateInsertAbove_Click();
  void MNTemplateInsertUnder_Click();
  void MNTemplateDelete_Click();
  void MNTemplateShowFullLine_Click();
  void TreeFolderTemplate_KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void TreeFolderTemplate_NodeClick(QTreeWidgetItem* node);
  // Opens the template level window for the selected level.
  void TreeFolderTemplate_DblClick();
  // A level drag may start from `node`: sets TemplateDragLevel; false when the level cannot move.
  bool TreeFolderTemplate_StartDrag(QTreeWidgetItem* node);
  // A drag passes over `node` (none over empty space).
  void TreeFolderTemplate_DragOver(QTreeWidgetItem* node);
  // A drop on the tree: a level moved within it, or a column token.
  void TreeFolderTemplate_DragDrop(bool levelDrag);
  int SelectedLevel() const;
  TemplateChain TemplateLevels() const;

  // Criteria, security and e-mail templates.
  void TextFolderRule_DragDrop();
  void TextFolderSecurity_DragDrop();
  void TextEmailTemplate_DragDrop();
  void TextFolderRule_LostFocus();
  void TextEmailTemplate_LostFocus();
  void TextFolderSecurity_MouseDown(Qt::MouseButton button);
  void ButtonPeopleLookup_Click();
  void ButtonGroupsLookup_Click();
  void ButtonLookup_Click();
  void ButtonVarsLookup_Click();
  void ComboVarsLookup_Click();
  void ComboVarsLookup_KeyDown(int key);

  // The column picker beside the editor.
  void Button_Columns_Click();
  AmbrellisColumns* Columns() const { return columns_.get(); }
  // The picker was closed with its close box.
  void ColumnsUnloaded();

  // Field checks.
  void ComboEmailLevel_Click();
  void ComboWorkspaceAuthor_Click();
  void ComboWorkspaceTypist_Click();
  void ComboPeopleWSColumn_LostFocus();
  void TextRuleQuickSearchDateRange_LostFocus();
  void TextWorkspaceDocAge_LostFocus();
  void ButtonTest_Click();

  // F1 help window, F2 today's log, F11 and F12 invert the rule or library marks on the Libraries page.
  void Form_KeyDown(int key);
  FormHelpText* HelpWindow() const;

  RuleEditorState& Editor() { return editor_; }
  bool ColumnDragEnabled = false;
  // The column token the picker prepared last; every drop takes it and empties it.
  QString DragValue;
  bool ColumnsWindowOpen = false;
  int TemplateMenuLevel = 0;
  int TemplateDragLevel = 0;
  bool VarsLookupArmed = false;
  // Set by code that closes the editor without asking the user.
  bool SuppressExitPrompt = false;

  // Frames and pages.
  QGroupBox* FrameForm = nullptr;
  QGroupBox* FrameStatus = nullptr;
  QTabBar* TabStripMain = nullptr;
  QGroupBox* FrameGeneral = nullptr;
  QGroupBox* FrameRuleMain = nullptr;
  QGroupBox* FrameLibraries = nullptr;
  QGroupBox* FrameGeneralHelp = nullptr;
  QGroupBox* FrameRuleHelp = nullptr;
  QGroupBox* FrameLibrariesHelp = nullptr;
  QGroupBox* FrameRuleDescription = nullptr;
  QTabBar* TabStripRules = nullptr;
  QGroupBox* FrameRuleDefinition = nullptr;
  QGroupBox* FrameRuleParameters = nullptr;
  QGroupBox* FrameRuleTemplate = nullptr;
  QGroupBox* FrameRuleSecurity = nullptr;
  QGroupBox* FrameRuleOptions = nullptr;
  QGroupBox* FrameRuleWorkspace = nullptr;
  QGroupBox* FrameRuleAutobuilder = nullptr;
  QGroupBox* FrameRuleButtons = nullptr;
  QGroupBox* FrameShowColumns = nullptr;
  QGroupBox* FrameTVRules = nullptr;
  QLabel* LabelGeneralHelp = nullptr;
  QLabel* LabelRuleHelp = nullptr;
  QLabel* LabelLibrariesHelp = nullptr;
  QLabel* LabelStatus = nullptr;

  // General page.
  QLineEdit* TextDefaultWorkspace = nullptr;
  QLineEdit* TextEMailServer = nullptr;
  QCheckBox* CheckContinueOnMove = nullptr;
  QCheckBox* CheckReProfileOnMove = nullptr;
  QCheckBox* CheckWorkspaceThisUser = nullptr;
  QCheckBox* CheckTopLevelWarning = nullptr;
  QCheckBox* CheckDoDeletedDocs = nullptr;
  QLineEdit* TextMaxItemsToSort = nullptr;
  QLabel* LabelProfileExcludeColumn = nullptr;
  QComboBox* ComboProfileExcludeColumn = nullptr;
  QComboBox* ComboPeopleWSColumn = nullptr;
  QLineEdit* TextPeopleWSValue = nullptr;
  QComboBox* ComboDefaultFolderLibrary = nullptr;
  QPushButton* ButtonTest = nullptr;

  // Rules pages.
  QLabel* LabelRuleName = nullptr;
  QComboBox* ComboFolderRule = nullptr;
  QLabel* LabelRuleFolderForm = nullptr;
  QComboBox* ComboFolderForm = nullptr;
  QLabel* LabelRuleProfileForm = nullptr;
  QComboBox* ComboProfileForm = nullptr;
  QLabel* LabelRulePurpose = nullptr;
  QComboBox* ComboRulePurpose = nullptr;
  QPushButton* ButtonRuleAdd = nullptr;
  QPushButton* ButtonRuleCopy = nullptr;
  QPushButton* ButtonRuleRename = nullptr;
  QPushButton* ButtonRuleRemove = nullptr;
  QPushButton* ButtonMoveUp = nullptr;
  QPushButton* ButtonMoveDown = nullptr;
  QPlainTextEdit* TextFolderRule = nullptr;
  QTreeWidget* TreeFolderTemplate = nullptr;
  QMenu* MNTemplateMain = nullptr;
  QAction* MNTemplateInsertAbove = nullptr;
  QAction* MNTemplateInsertUnder = nullptr;
  QAction* MNTemplateDelete = nullptr;
  QAction* MNTemplateShowFullLine = nullptr;
  QPlainTextEdit* TextEmailTemplate = nullptr;
  QComboBox* ComboEmailLevel = nullptr;
  QPlainTextEdit* TextFolderSecurity = nullptr;
  QPushButton* ButtonPeopleLookup = nullptr;
  QPushButton* ButtonGroupsLookup = nullptr;
  QPushButton* ButtonVarsLookup = nullptr;
  QComboBox* ComboVarsLookup = nullptr;
  QComboBox* ComboAuthorSource = nullptr;
  QComboBox* ComboDocTypeSource = nullptr;
  QComboBox* ComboRuleMasterLibrary = nullptr;
  QComboBox* ComboWorkspaceAuthor = nullptr;
  QComboBox* ComboWorkspaceTypist = nullptr;
  QLineEdit* TextRuleWorkspaceName = nullptr;
  QLabel* TextWorkspaceGroup = nullptr;
  QPushButton* ButtonLookup = nullptr;
  QComboBox* ComboQuickSearchFilter = nullptr;
  QLineEdit* TextRuleQuickSearchDateRange = nullptr;
  QLineEdit* TextWorkspaceDocAge = nullptr;
  QComboBox* ComboAutoFolder = nullptr;
  QPlainTextEdit* TextAutobuilder = nullptr;
  QPushButton* Button_Columns = nullptr;
  std::map<int, QCheckBox*> RuleChecks;  // by rule field

  // Libraries page.
  QTreeWidget* TVRules = nullptr;
  QMenu* MNSelMain = nullptr;
  QAction* MNSelectAll = nullptr;
  QAction* MNDeselectAll = nullptr;

  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildLayout();
  void BuildGeneralPage();
  void BuildRulePages();
  void BuildRuleTabs();
  void BuildRuleDefinition();
  void BuildRuleParameters();
  void BuildRuleTemplates();
  void BuildRuleSecurity();
  void BuildRuleOptions();
  void BuildRuleWorkspace();
  void BuildRuleAutobuilder();
  void BuildShowColumns();
  // A check box of the rule's `field`, kept among the rule's checks.
  QCheckBox* RuleCheck(QWidget* parent, int field, const char* name, const QString& caption);
  void BuildLibrariesPage();
  void WireHandlers();
  void FillLists();
  void FillGeneralSettings();
  void FillLibrariesTree();
  RuleControls ReadRuleControls() const;
  void ShowRuleControls(const RuleControls& form);
  GeneralSettingsForm ReadGeneralSettings() const;
  void ShowRuleList();
  void ApplyRuleButtons();
  void SetRuleCaption();
  void AfterListCommand(bool changed, bool resetLibraries, const RuleControls& form);
  void MarkLevel(bool checked);
  void StoreMarksAndPosition();
  void WireTemplateHandlers();
  void WireTextHandlers();
  void WireCheckHandlers();
  void ShowTemplate(const TemplateChain& levels);
  int LevelOf(const QTreeWidgetItem* node) const;
  QTreeWidgetItem* LevelNode(int level) const;
  bool TemplateEvent(QObject* watched, QEvent* event);
  bool TextBoxEvent(QObject* watched, QEvent* event);
  void ShowFieldHelp(QObject* control);
  void CheckLevelChoice(QComboBox* combo, LevelField field);
  void InvertMarks(bool rules);
  LookupHandOff* Lookup();
  // People ("PEOPLE") or groups ("GROUPS") from the lookup into the security template.
  void AppendLookupTrustees(const QString& table);

  int dropHighlight_ = 0;
  std::unique_ptr<AmbrellisColumns> columns_;
  QPointer<QWidget> help_;  // the help window, while it is open
  std::unique_ptr<TrelLookupHandOff> ownLookup_;

  SharedState& state_;
  EditorOwner& owner_;
  LookupHandOff* lookup_;
  RuleEditorState editor_;
  bool ruleListFocused_ = false;
};

}  // namespace amb
