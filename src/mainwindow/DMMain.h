#pragma once
// The main window: the user's window and the surface the whole program shares. The run options
// live in its controls while the program runs, the counters, status line, results list and session
// labels are written by many parts, and its menus lead to every command. Controls and menu entries
// carry their names as members and as objectNames, which is how the rest of the program finds them.
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

#include "common/UiPort.h"
#include "mainwindow/ChildrenByName.h"
#include "mainwindow/PacedWrites.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace amb {

struct SharedState;
class TextScaledForm;
class TimerWindow;

// A label that reports clicks and released mouse buttons, as the window's labels need.
class DMMainLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void Clicked();
  void MouseUp(Qt::MouseButton button, const QPoint& globalPos);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class DMMain : public QMainWindow, public UiPort {
  Q_OBJECT
 public:
  // The client area (below the menu bar) of the window's design, in twips: all three columns of
  // frames. Start-up narrows the window so that only the first column is in view.
  static constexpr QSize kDesignClientTwips{14040, 9060};
  // The tabs in strip order.
  enum Tab { TabGeneral = 0, TabLibraries = 1, TabPause = 2 };

  explicit DMMain(SharedState& state, QWidget* parent = nullptr);
  ~DMMain() override;

  // --- UiPort -------------------------------------------------------------------------------
  // Controls and menu entries are found by objectName; a library entry of the Libraries menu also
  // as "MNLibList(<index>)". Unknown names read as 0 / "" / false and ignore writes.
  int CheckValue(const QString& control) const override;
  void SetCheckValue(const QString& control, int value) override;  // values outside 0..2 are ignored
  bool VerboseLoggingTicked() const override;
  QString Text(const QString& control) const override;
  void SetText(const QString& control, const QString& text) override;
  void SetToolTip(const QString& control, const QString& tip) override;
  bool MenuChecked(const QString& entry) const override;
  void SetMenuChecked(const QString& entry, bool checked) override;
  void SetMenuEnabled(const QString& entry, bool enabled) override;
  void SetMenuVisible(const QString& entry, bool visible) override;
  void SetStatusText(const QString& text) override;
  QString StatusText() const override;
  bool TimerVisible() const override;
  void SetTimerCaption(const QString& caption) override;
  // Rows are addressed by the number AddResultRow returned (their order of adding since the last
  // ClearResults), whatever order a sort shows them in.
  int AddResultRow(const QStringList& cells) override;
  void SetResultCell(int row, int column, const QString& text) override;
  int ResultRowCount() const override;
  void ClearResults() override;
  void RemoveResultRow(int row) override;
  void PumpEvents() override;
  std::optional<QPoint> WindowTopLeftTwips() const override;  // where the program end finds the window
  // What a run over the queue shows and reads (DMMainRunPort.cpp). Trees are "TVRules" and "TVPause".
  QString ToolTip(const QString& control) const override;
  void SetControlEnabled(const QString& control, bool enabled) override;
  void SetControlFocus(const QString& control) override;
  void SetBusyPointer(bool busy) override;
  void SetStatusColour(int red, int green, int blue) override;
  QString TimerCaption() const override;
  void SetTimerVisible(bool visible) override;
  void SetProgressRange(int maximum) override;
  void SetProgressValue(int value) override;
  void SetProgressVisible(bool visible) override;
  void SetResultsUnsorted() override;
  int TreeNodeCount(const QString& tree) const override;
  QString TreeNodeText(const QString& tree, int index) const override;
  bool TreeNodeChecked(const QString& tree, int index) const override;
  void SetTreeNodeChecked(const QString& tree, int index, bool checked) override;
  bool TreeNodeIsRoot(const QString& tree, int index) const override;

  // --- Status window ------------------------------------------------------------------------
  // The window whose QLabel "LabelStatus" shows status texts (the splash during start-up);
  // nullptr, or a window that has gone, means this window.
  void SetStatusWindow(QWidget* window);
  QWidget* StatusWindow() const;

  // --- Libraries menu ("&Libraries", MNLibMain) ----------------------------------------------
  // Entry 0 exists from the start with an empty caption; AddLibraryEntry fills it first and then
  // appends. Every entry is named "MNLibList" and carries its index in the property "Index".
  int AddLibraryEntry(const QString& caption);
  void ClearLibraryEntries();  // back to the single empty entry 0
  int LibraryEntryCount() const;
  QAction* LibraryEntry(int index) const;

  // A menu entry (or a menu's own entry) by name, nullptr when there is none.
  QAction* MenuEntry(const QString& name) const;
  // The caption of the menu entry whose command runs now ("Display Pending Rows"), empty when none
  // does: from the key press or click until its command has returned.
  QString CommandInHand() const { return commandInHand_; }

  // --- Results list -------------------------------------------------------------------------
  // Drops the "Library" column and gives its width to "#" (a session with one library).
  void RemoveLibraryColumn();
  // Switches the list's sorting off; a run does this when it starts.
  void StopResultsSort();

  // --- Placement ----------------------------------------------------------------------------
  // The whole window (frame, title bar and menu bar included) in twips. The frame's thickness is
  // known only once the window manager has framed the window; before that it counts as none. The
  // size is the designed one: with a text larger than designed the window is as much larger.
  QRect OuterGeometryTwips() const;
  void SetOuterGeometryTwips(const QRect& outer);

  // --- Hooks for the parts that handle keys and closing ---------------------------------------
  // Called with every key pressed in this window before its controls see it; true consumes the key
  // (the font keys, Enter and Esc are not handled then).
  void SetKeyDownHandler(std::function<bool(QKeyEvent&)> handler);
  // Called when the user closes the window; true keeps the window open.
  void SetUnloadHandler(std::function<bool()> handler);

  // --- Handlers of this window ---------------------------------------------------------------
  void TabStrip_Click(int index);
  void TextLoopDelay_LostFocus();
  void TextRetryCount_LostFocus();
  void TextPauseStart_LostFocus();
  void TextPauseEnd_LostFocus();
  void LabelLoopDelay_Click();
  void LabelRetryCount_Click();
  void ListResults_ColumnClick(int column);
  void Form_KeyPress(const QString& typed);
  void MNTimeStampLogFile_Click();
  void MNAmbrellisShowTimer_Click();
  // Shows the window as ScreenLocked says: the "Locked" label, and the tab strip, run options,
  // pause times and rules tree frozen.
  void ApplyScreenLock();

  // The tab in view as the last click chose it.
  int CurrentTab() const;

  // Form members.
  QString LastSortColumn;
  int LastSortOrder = 0;  // 0 ascending, 1 descending

  // Tab strip and frames.
  QTabWidget* TabStrip = nullptr;
  QGroupBox* FrameOptions = nullptr;
  QGroupBox* FrameListResults = nullptr;
  QGroupBox* FrameRules = nullptr;
  QGroupBox* FrameTVRules = nullptr;
  QGroupBox* FramePause = nullptr;
  QGroupBox* FramePauseTime = nullptr;
  QGroupBox* FrameButtons = nullptr;
  QGroupBox* FrameCounters = nullptr;
  QGroupBox* FrameDocLibrary = nullptr;
  QGroupBox* FrameRuleName = nullptr;
  QGroupBox* FrameStatus = nullptr;
  QGroupBox* FrameInfo = nullptr;

  // Run options.
  QCheckBox* CheckLoop = nullptr;
  DMMainLabel* LabelLoopDelay = nullptr;
  QLineEdit* TextLoopDelay = nullptr;
  QCheckBox* CheckLogMethod = nullptr;
  QPushButton* ButtonLogDir = nullptr;
  DMMainLabel* LabelRetryCount = nullptr;
  QLineEdit* TextRetryCount = nullptr;
  QCheckBox* CheckDisplayErrors = nullptr;
  DMMainLabel* LabelBatchSize = nullptr;
  QLineEdit* TextBatchSize = nullptr;
  QCheckBox* CheckProcessOrder = nullptr;
  QCheckBox* CheckLockWorkstation = nullptr;
  QCheckBox* CheckProcessFolderItems = nullptr;

  // Pause options and trees.
  QCheckBox* CheckPauseTime = nullptr;
  QLineEdit* TextPauseStart = nullptr;
  DMMainLabel* LabelPause = nullptr;
  QLineEdit* TextPauseEnd = nullptr;
  QTreeWidget* TVPause = nullptr;
  QTreeWidget* TVRules = nullptr;

  // Results list.
  QTreeWidget* ListResults = nullptr;

  // Buttons.
  QPushButton* Button_Go = nullptr;
  QPushButton* Button_Exit = nullptr;
  DMMainLabel* LabelTrelStatus = nullptr;
  DMMainLabel* LabelLocked = nullptr;

  // Counters.
  DMMainLabel* LabelTotalCaption = nullptr;
  DMMainLabel* LabelTotal = nullptr;
  DMMainLabel* LabelReadCaption = nullptr;
  DMMainLabel* LabelRead = nullptr;
  DMMainLabel* LabelNFCaption = nullptr;
  DMMainLabel* LabelNF = nullptr;
  DMMainLabel* LabelAddedDocsCaption = nullptr;
  DMMainLabel* LabelAddedDocs = nullptr;
  DMMainLabel* LabelAddedFoldersCaption = nullptr;
  DMMainLabel* LabelAddedFolders = nullptr;
  DMMainLabel* LabelErrorsCaption = nullptr;
  DMMainLabel* LabelErrors = nullptr;
  DMMainLabel* LabelDocLibraryCaption = nullptr;
  DMMainLabel* LabelDocLibrary = nullptr;
  DMMainLabel* LabelRuleNameText = nullptr;
  QProgressBar* PBar = nullptr;

  // Status and session labels.
  DMMainLabel* LabelStatus = nullptr;
  DMMainLabel* LabelLibraryName = nullptr;
  DMMainLabel* LabelPrimaryGroup = nullptr;
  DMMainLabel* LabelUserName = nullptr;

  // Menus. Entries are reached with MenuEntry(name); the pop-ups are not on the menu bar.
  QMenu* MNMenuMain = nullptr;
  QMenu* MNSetupMain = nullptr;
  QMenu* MNToolsMain = nullptr;
  QMenu* MNHelpMain = nullptr;
  QMenu* MNLibMain = nullptr;
  QMenu* MNSelMain = nullptr;

  // The timer window (a top-level window of its own, hidden until a run shows it).
  TimerWindow* Ambrellis_Timer = nullptr;

 signals:
  // A menu entry was chosen (also the two toggles, after their mark was reversed); the parts that
  // own the entries connect here or to the entry's own triggered().
  void MenuEntryClicked(const QString& name);
  // An entry of the Libraries menu was chosen.
  void LibraryEntryClicked(int index);
  // A mouse button was released over the library-name label.
  void LabelLibraryNameMouseUp(Qt::MouseButton button, const QPoint& globalPos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildLayout();
  void BuildOptions();
  void BuildPause();
  void BuildRules();
  void BuildResults();
  void BuildButtons();
  void BuildCounters();
  void BuildStatusAndInfo();
  void BuildMenus();
  void BuildFileMenu();
  void BuildSetupMenu();
  void BuildToolsMenu();
  void BuildHelpMenu();
  void BuildSelectionMenu();
  void WireHandlers();

  QAction* AddEntry(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut);
  QAction* AddEntry(QMenu* menu, const char* name, const char* caption, const QKeySequence& shortcut = {});
  QAction* FindEntry(const QString& name) const;
  QWidget* FindControl(const QString& name) const;
  QLabel* StatusLabel() const;
  void OnEntryTriggered(QAction* entry, bool checkedNow);
  bool PreviewKey(QKeyEvent& key);
  bool IsOwnShortcut(const QKeyEvent& key) const;
  // The window's size: its designed client area as large as the text makes it, and the menu bar.
  void FitToText();

  SharedState& state_;
  QWidget* client_ = nullptr;
  TextScaledForm* textScale_ = nullptr;
  // The client area at the designed text size, in pixels, and the menu bar's height there.
  QSize designClient_;
  int designMenuHeight_ = 0;
  int currentTab_ = TabGeneral;
  QPointer<QWidget> statusWindow_;
  ChildrenByName<QWidget> controls_;
  ChildrenByName<QAction> entries_;
  ChildrenByName<QLabel> statusLabels_;
  PacedWrites paced_{this};
  std::vector<QAction*> libraryEntries_;
  QString commandInHand_;
  std::vector<QTreeWidgetItem*> resultRows_;
  std::function<bool(QKeyEvent&)> keyDownHandler_;
  std::function<bool()> unloadHandler_;
  const QEvent* lastKey_ = nullptr;
  QPointer<QObject> lastKeyReceiver_;
};

}  // namespace amb
