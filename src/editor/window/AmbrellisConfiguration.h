#pragma once
// The rules editor window: the general settings, the rules one at a time on seven pages, and the
// libraries the rules and settings are saved to. Its controls carry their names as members and as
// objectNames; the work is done by the editor's logic, the window only moves values in and out.
#include <QWidget>
#include <map>

#include "editor/RuleBinding.h"
#include "editor/SaveRows.h"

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

// Check boxes hold 0 clear, 1 ticked, 2 grey.
Qt::CheckState CheckStateOf(int value);
int CheckValueOf(Qt::CheckState state);

class AmbrellisConfiguration : public QWidget {
  Q_OBJECT
 public:
  AmbrellisConfiguration(SharedState& state, EditorOwner& owner, LookupHandOff* lookup,
                         QWidget* parent = nullptr);
  ~AmbrellisConfiguration() override;

  // Fills every list and control from the connected library and shows rule 1.
  void Form_Load();
  // Stores the controls into rule `orgRule` and shows rule `currentRule` (0: neither).
  void SetRule(int currentRule, int orgRule);
  // Exit: false when the user chose to stay.
  bool ButtonCancel_Click();
  // Exit's steps before the window goes; false when the user chose to keep it.
  bool Form_Unload();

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

  RuleEditorState& Editor() { return editor_; }
  bool ColumnDragEnabled = false;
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
  QLineEdit* TextEmailTemplate = nullptr;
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

  SharedState& state_;
  EditorOwner& owner_;
  LookupHandOff* lookup_;
  RuleEditorState editor_;
  bool ruleListFocused_ = false;
};

}  // namespace amb
