// Every control and menu entry of the main window is found by its name, with its caption, tooltip,
// place and limits as the rest of the program and the user expect them.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "DMMainFixture.h"
#include "LimitedBoxes.h"
#include "common/TextSemantics.h"
#include "mainwindow/TimerWindow.h"
#include "widgets/TypedLine.h"

using namespace amb;
using amb::test::DMMainFixture;

namespace {

// Marks a position or size the design leaves open. A row holding it skips that comparison, so the
// layout decides where the control goes or how big it is.
constexpr int kNotGiven = -1;

// One control as the design gives it. name is the objectName searched for in the window, and kind
// is a class name checked with inherits, so subclasses also pass. parent is the objectName of the
// direct parent widget, and caption is compared with what CaptionOf reads.
struct ControlCase {
  const char* name;
  const char* kind;
  const char* parent;
  const char* caption;
  const char* tooltip;
  // These are twips, converted with TwipsToPixels before comparing. left and top are given or left
  // open together, and so are width and height, because the test checks only left and width
  // against kNotGiven. For example, CheckLoop gives 360, 240 and leaves its size open, so only its
  // position is checked. LabelDocLibraryCaption leaves all four open and is checked only for kind,
  // parent, caption and tooltip.
  int left, top, width, height;
};

// Each of these tips is shared by a label and the text box beside it, so both controls must carry
// the same wording. Changing a constant changes the expectation for both.
const char* const kRetryTip = "The number of times to retry a document before 'giving up'";
const char* const kBatchTip = "Enter the size of each batch of rows to process";

// Each row is looked up on its own, so the row order is for readers only. Every parent named here
// must be the objectName of some control's direct parent in the built window. An empty caption
// needs CaptionOf to give empty text. Kinds CaptionOf does not read, such as the tab strip, tree
// lists and progress bar, always give that. The line edits must start with no text.
const ControlCase kControls[] = {
    {"TabStrip", "QTabWidget", "DMMainClient", "", "", 0, 0, 4755, 5175},
    {"FrameOptions", "QGroupBox", "DMMainClient", "", "", 0, 360, 4680, 2080},
    {"FrameListResults", "QGroupBox", "DMMainClient", "", "", 0, 2400, 4695, 2715},
    {"FrameRules", "QGroupBox", "DMMainClient", "", "", 4800, 360, 4640, 4740},
    {"FramePause", "QGroupBox", "DMMainClient", "", "", 9480, 360, 4540, 4740},
    {"FrameButtons", "QGroupBox", "DMMainClient", "", "", 0, 5160, 4740, 765},
    {"FrameCounters", "QGroupBox", "DMMainClient", "", "", 0, 5790, 4740, 1800},
    {"FrameStatus", "QGroupBox", "DMMainClient", "Status", "", 0, 7540, 4740, 1140},
    {"FrameInfo", "QGroupBox", "DMMainClient", "", "", 0, 8640, 4740, 420},
    // Run options.
    {"CheckLoop", "QCheckBox", "FrameOptions", "Loop Continuously", "Run continuously", 360, 240, kNotGiven,
     kNotGiven},
    {"LabelLoopDelay", "QLabel", "FrameOptions", "Delay Time (In Seconds):", "", 2160, 240, 1095, 495},
    {"TextLoopDelay", "QLineEdit", "FrameOptions", "", "", 3360, 300, 975, 285},
    {"CheckLogMethod", "QCheckBox", "FrameOptions", "&Verbose Logging", "Log each operation", 360, 630,
     kNotGiven, kNotGiven},
    {"ButtonLogDir", "QPushButton", "FrameOptions", "..", "Designate location for logfile", 1440, 660, 255,
     315},
    {"LabelRetryCount", "QLabel", "FrameOptions", "&Retry Count:", kRetryTip, 2280, 750, kNotGiven,
     kNotGiven},
    {"TextRetryCount", "QLineEdit", "FrameOptions", "", kRetryTip, 3360, 690, 975, 285},
    {"CheckDisplayErrors", "QCheckBox", "FrameOptions", "Display Errors",
     "Display errors (will require intervention to continue)", 360, 1020, kNotGiven, kNotGiven},
    {"LabelBatchSize", "QLabel", "FrameOptions", "&Batch Size:", kBatchTip, 2280, 1110, kNotGiven, kNotGiven},
    {"TextBatchSize", "QLineEdit", "FrameOptions", "", kBatchTip, 3360, 1080, 975, 285},
    {"CheckProcessOrder", "QCheckBox", "FrameOptions", "Process Descending",
     "Process documents in descending order (otherwise, will process in ascending order)", 360, 1350,
     kNotGiven, kNotGiven},
    {"CheckLockWorkstation", "QCheckBox", "FrameOptions", "Lock computer on Go!", "", 2520, 1515, kNotGiven,
     kNotGiven},
    {"CheckProcessFolderItems", "QCheckBox", "FrameOptions", "Process Folder Items",
     "Process Folder Items in needs_foldering", 360, 1680, kNotGiven, kNotGiven},
    // Pause options.
    {"FramePauseTime", "QGroupBox", "FramePause", "", "", 30, 120, 4485, 750},
    {"CheckPauseTime", "QCheckBox", "FramePauseTime", "Enable Pause Timer",
     "Check this box to enable the pause timer (set the start/end time)", 330, 240, kNotGiven, kNotGiven},
    {"TextPauseStart", "QLineEdit", "FramePauseTime", "", "Enter the pause Start time (24 hour clock)", 1920,
     300, 975, 285},
    {"LabelPause", "QLabel", "FramePauseTime", "to", "", 3000, 315, kNotGiven, kNotGiven},
    {"TextPauseEnd", "QLineEdit", "FramePauseTime", "", "Enter the pause End time (24 hour clock)", 3360, 300,
     975, 285},
    {"TVPause", "QTreeWidget", "FramePause", "", "", 15, 900, 4485, 3780},
    // Rules tab.
    {"FrameTVRules", "QGroupBox", "FrameRules", "", "", 60, 120, 4540, 4575},
    {"TVRules", "QTreeWidget", "FrameTVRules", "",
     "Enable/Disable a library, dbl-click on a library name to display rules to enable/disable, or "
     "right-mouse "
     "click for menu.",
     15, 120, 4485, 4410},
    // Results list.
    {"ListResults", "QTreeWidget", "FrameListResults", "", "", 30, 120, 4635, 2580},
    // Buttons.
    {"Button_Go", "QPushButton", "FrameButtons", "&Go!", "Start processing documents", 840, 210, 975, 375},
    {"Button_Exit", "QPushButton", "FrameButtons", "&Exit", "Exit this program", 2880, 210, 975, 375},
    {"LabelTrelStatus", "QLabel", "FrameButtons", "", "", 1800, 120, 1095, 375},
    {"LabelLocked", "QLabel", "FrameButtons", "Locked", "", 1920, 510, 855, 255},
    // Counters.
    {"LabelTotalCaption", "QLabel", "FrameCounters", "Total", "Total rows this batch to process", 60, 600,
     kNotGiven, kNotGiven},
    {"LabelTotal", "QLabel", "FrameCounters", "", "Total rows this batch to process", 1080, 600, kNotGiven,
     kNotGiven},
    {"LabelReadCaption", "QLabel", "FrameCounters", "Processed", "Batch rows processed", 60, 840, kNotGiven,
     kNotGiven},
    {"LabelRead", "QLabel", "FrameCounters", "", "Batch rows processed", 1080, 840, kNotGiven, kNotGiven},
    {"LabelNFCaption", "QLabel", "FrameCounters", "N.F. Rows", "Needs_Foldering rows processed", 60, 1080,
     kNotGiven, kNotGiven},
    {"LabelNF", "QLabel", "FrameCounters", "", "Needs_Foldering rows processed", 1080, 1080, kNotGiven,
     kNotGiven},
    {"LabelAddedDocsCaption", "QLabel", "FrameCounters", "Profiles foldered", "", 2100, 600, kNotGiven,
     kNotGiven},
    {"LabelAddedDocs", "QLabel", "FrameCounters", "", "Profiles (including folders) added", 3480, 600,
     kNotGiven, kNotGiven},
    {"LabelAddedFoldersCaption", "QLabel", "FrameCounters", "Folders created", "", 2100, 840, kNotGiven,
     kNotGiven},
    {"LabelAddedFolders", "QLabel", "FrameCounters", "", "Folders added", 3480, 840, kNotGiven, kNotGiven},
    {"LabelErrorsCaption", "QLabel", "FrameCounters", "Errors", "", 2340, 1080, kNotGiven, kNotGiven},
    {"LabelErrors", "QLabel", "FrameCounters", "", "Errors encountered while processing profiles", 3480, 1080,
     kNotGiven, kNotGiven},
    {"FrameDocLibrary", "QGroupBox", "FrameCounters", "", "", 0, 60, 2115, 460},
    {"LabelDocLibraryCaption", "QLabel", "FrameDocLibrary", "Library", "", kNotGiven, kNotGiven, kNotGiven,
     kNotGiven},
    {"LabelDocLibrary", "QLabel", "FrameDocLibrary", "", "", kNotGiven, kNotGiven, kNotGiven, kNotGiven},
    {"FrameRuleName", "QGroupBox", "FrameCounters", "", "", 2100, 60, 2630, 460},
    {"LabelRuleNameText", "QLabel", "FrameRuleName", "", "", kNotGiven, kNotGiven, kNotGiven, kNotGiven},
    {"PBar", "QProgressBar", "FrameCounters", "", "", 0, 1500, 4695, 255},
    // Status and session.
    {"LabelStatus", "QLabel", "FrameStatus", "", "", 120, 180, 4455, 840},
    {"LabelLibraryName", "QLabel", "FrameInfo", "", "Right-click here to change current library", 0, 120,
     1455, 255},
    {"LabelPrimaryGroup", "QLabel", "FrameInfo", "", "Your primary group", 1440, 120, 1815, 255},
    {"LabelUserName", "QLabel", "FrameInfo", "", "Your login id", 3240, 120, 1455, 255},
};

// Reads the visible text by kind: QLabel first, then QAbstractButton, which covers both push
// buttons and check boxes, then a group box's title, then a line edit's current text. Any other
// widget gives a null QString, which compares equal to an empty expected caption.
QString CaptionOf(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) return frame->title();
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  return QString();
}

// One menu entry. menu is the objectName of the QMenu the action must be added to. caption keeps
// '&' mnemonic markers, and "&&" for a literal ampersand, as QAction::text returns them. shortcut
// is in QKeySequence::toString form and is empty when the entry has none.
struct EntryCase {
  const char* menu;
  const char* name;
  const char* caption;
  const char* shortcut;
};

// Some names appear both as an entry and as a menu, as MNAmbrellisSetupMain and
// MNAmbrellisAddDocuments do. The entry is found in its parent menu, and the nested entries then
// name it as their menu.
const EntryCase kEntries[] = {
    {"MNMenuMain", "MNAmbrellisViewLog", "&View Log", "F2"},
    {"MNMenuMain", "MNAmbrellisPurgeLog", "&Purge Log", "Shift+Del"},
    {"MNMenuMain", "MNTimeStampLogFile", "Timestamp LogFile", ""},
    {"MNMenuMain", "MNAmbrellisShowTimer", "Show &Timer", ""},
    {"MNMenuMain", "MNAmbrellisExit", "E&xit", "Ctrl+X"},
    {"MNSetupMain", "MNAmbrellisSetupMain", "Initial &Setup...", ""},
    {"MNAmbrellisSetupMain", "MNAmbrellisSetup", "Setup a Library", ""},
    {"MNAmbrellisSetupMain", "MNAmbrellisReInstallTriggers", "Re-install Triggers", ""},
    {"MNAmbrellisSetupMain", "MNAmbrellisCreateIndexes", "Create Folder_Item Indexes", ""},
    {"MNAmbrellisSetupMain", "MNAmbrellisToggleTrigger", "Toggle Trigger", ""},
    {"MNAmbrellisSetupMain", "MNAmbrellisRemoveRules", "Remove Rules and Settings", ""},
    {"MNAmbrellisSetupMain", "MNAmbrellisRemove", "Remove a Library", ""},
    {"MNSetupMain", "MNAmbrellisConfigure", "&Configure Rules", "F5"},
    {"MNSetupMain", "MNTrelMonitorMain", "&TrelMonitor", ""},
    {"MNTrelMonitorMain", "MNTrelMonitorDOCSADM", "DOCSADM Information", ""},
    {"MNSetupMain", "MNAmbrellisExportToFile", "&Export Rules", ""},
    {"MNSetupMain", "MNAmbrellisImportFromFile", "&Import Rules", ""},
    {"MNToolsMain", "MNAmbrellisSubForms", "Set Subscription &Forms", ""},
    {"MNToolsMain", "MNAmbrellisProxy", "Set &Proxy Users", "F11"},
    {"MNToolsMain", "MNAmbrellisSetPrimaryLib", "Set Primary Libraries", ""},
    {"MNToolsMain", "MNAmbrellisAddDocuments", "Add documents...", ""},
    {"MNAmbrellisAddDocuments", "MNAmbrellisAddQueryDocuments", "Add &Query documents to queue", ""},
    {"MNAmbrellisAddDocuments", "MNAmbrellisAddAllDocs", "Add &All documents to queue", ""},
    {"MNAmbrellisAddDocuments", "MNAmbrellisAddDocumentsByAuthor", "Add documents by Author", ""},
    {"MNAmbrellisAddDocuments", "MNAmbrellisAddDocumentsByTypist", "Add documents by Typist", ""},
    {"MNToolsMain", "MNAmbrellisRemoveAllDocs", "&Remove all documents from queue", ""},
    {"MNToolsMain", "MNAmbrellisDisplayRows", "&Display Pending Rows", "F7"},
    {"MNToolsMain", "MNAmbrellisCheckForDups", "Remove Duplicate &Folders", ""},
    {"MNToolsMain", "MNCleanupWorkspaces", "&Cleanup Workspaces", ""},
    {"MNToolsMain", "MNRemoveDupWorkspaces", "Remove Duplicate &Workspaces", ""},
    {"MNToolsMain", "MNRemoveDupSpaces", "Remove Duplicate Spaces", ""},
    {"MNToolsMain", "MNAmbrellisSortAndFix", "Sort && Fix Folders", ""},
    {"MNToolsMain", "MNSetFolderDocTypes", "Set folder doctypes", ""},
    {"MNToolsMain", "MNCustom", "Custom", ""},
    {"MNToolsMain", "MNAmbrellisClearLibrary", "Clear Folders from Library", ""},
    {"MNHelpMain", "MNTrelOptions", "Display Current DM Settings", ""},
    {"MNHelpMain", "MNHelpReadme", "View &Readme", ""},
    {"MNHelpMain", "MNAmbrellisHelp", "&About", "F1"},
    {"MNSelMain", "MNSelectAll", "Select All", ""},
    {"MNSelMain", "MNDeselectAll", "Deselect All", ""},
    {"MNSelMain", "MNSelDisplayRules", "Display rule parameters", ""},
};

}  // namespace

// For each row the window's whole child tree is searched by name, so if two children shared a name
// only one of them would be checked.
TEST_F(DMMainFixture, EveryControlIsFoundByNameWithItsCaptionTooltipAndPlace) {
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(c.name));
    // An ASSERT ends the whole test at the first missing control, and the rows after it go
    // unchecked. For a control that is found, the EXPECT lines below report every mismatch rather
    // than stopping at the first.
    ASSERT_NE(widget, nullptr);
    // The actual class name is printed on failure to show what was built in its place.
    EXPECT_TRUE(widget->inherits(c.kind)) << widget->metaObject()->className();
    // The objectName call below needs a parent, so a top-level control stops the test here.
    ASSERT_NE(widget->parentWidget(), nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(c.parent));
    EXPECT_EQ(CaptionOf(widget), QString::fromLatin1(c.caption));
    EXPECT_EQ(widget->toolTip(), QString::fromLatin1(c.tooltip));
    // Only left is tested, and top is taken as given whenever left is.
    if (c.left != kNotGiven) {
      EXPECT_EQ(widget->pos(), QPoint(TwipsToPixels(c.left), TwipsToPixels(c.top)));
    }
    // Only width is tested, and height follows it in the same way.
    if (c.width != kNotGiven) {
      EXPECT_EQ(widget->size(), QSize(TwipsToPixels(c.width), TwipsToPixels(c.height)));
    }
  }
}

// Entries are fetched through the window's own MenuEntry lookup by name.
TEST_F(DMMainFixture, EveryMenuEntryIsFoundByNameWithItsCaptionAndShortcut) {
  for (const EntryCase& c : kEntries) {
    SCOPED_TRACE(c.name);
    QAction* entry = window.MenuEntry(QString::fromLatin1(c.name));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QString::fromLatin1(c.caption));
    // toString's default portable form gives texts such as "F2", "Shift+Del" and "Ctrl+X". An
    // entry with no shortcut gives an empty string, which matches the empty field.
    EXPECT_EQ(entry->shortcut().toString(), QString::fromLatin1(c.shortcut));
    // associatedObjects lists every widget or menu the action was added to. If no menu has that
    // name, findChild gives null and the check fails with the message below.
    const bool inMenu =
        entry->associatedObjects().contains(window.findChild<QMenu*>(QString::fromLatin1(c.menu)));
    EXPECT_TRUE(inMenu) << "not in " << c.menu;
  }
}

// Fixes the exact order of the Tools menu's actions. Hidden entries such as "Set folder doctypes"
// and "Custom" still appear here, because hiding an action leaves it in its menu. A nested menu
// shows as its entry's text, so "Add documents..." stands for MNAmbrellisAddDocuments.
TEST_F(DMMainFixture, ToolsMenuKeepsTheMaintenanceToolsBetweenSeparators) {
  QStringList order;
  // A separator is recorded as "-" so that both separators hold their places between the groups of
  // tools.
  for (QAction* a : window.findChild<QMenu*>(QStringLiteral("MNToolsMain"))->actions())
    order << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(order,
            QStringList({"Set Subscription &Forms", "Set &Proxy Users", "Set Primary Libraries",
                         "Add documents...", "&Remove all documents from queue", "&Display Pending Rows", "-",
                         "Remove Duplicate &Folders", "&Cleanup Workspaces", "Remove Duplicate &Workspaces",
                         "Remove Duplicate Spaces", "Sort && Fix Folders", "Set folder doctypes", "Custom",
                         "-", "Clear Folders from Library"}));
}

// Each menu is found by name. Its place on the bar is tested through its menuAction, since the bar
// holds that action and not the QMenu itself. MNLibMain and MNSelMain must exist but only as
// pop-ups.
TEST_F(DMMainFixture, MenusOnTheBarAndThePopUps) {
  const struct {
    const char* name;
    const char* title;
    // Whether the menu's action must be among the bar's actions.
    bool onBar;
  } menus[] = {{"MNMenuMain", "&File", true},      {"MNSetupMain", "&Setup", true},
               {"MNToolsMain", "&Tools", true},    {"MNHelpMain", "&Help", true},
               {"MNLibMain", "&Libraries", false}, {"MNSelMain", "SelMain", false}};
  // Taken once before the loop; the same list also gives the order checked at the end.
  const QList<QAction*> bar = window.menuBar()->actions();
  for (const auto& m : menus) {
    SCOPED_TRACE(m.name);
    auto* menu = window.findChild<QMenu*>(QString::fromLatin1(m.name));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QString::fromLatin1(m.title));
    EXPECT_EQ(bar.contains(menu->menuAction()), m.onBar);
  }
  QStringList order;
  for (QAction* a : bar) order << a->text();
  // The bar must hold exactly these four titles in this order, so no pop-up and no extra entry may
  // be added to it.
  EXPECT_EQ(order, QStringList({"&File", "&Setup", "&Tools", "&Help"}));
}

// The state right after construction, before the window has ever been shown.
TEST_F(DMMainFixture, DesignStateOfEntriesAndControls) {
  EXPECT_TRUE(window.MenuChecked(QStringLiteral("MNTimeStampLogFile")));
  // A hidden entry stays in its menu, as the Tools order test shows, while its isVisible reports
  // false.
  EXPECT_FALSE(window.MenuEntry(QStringLiteral("MNSetFolderDocTypes"))->isVisible());
  EXPECT_FALSE(window.MenuEntry(QStringLiteral("MNCustom"))->isVisible());
  EXPECT_TRUE(window.MenuEntry(QStringLiteral("MNHelpReadme"))->isVisible());
  // isHidden reports an explicit hide. isVisible would be false for every control here, because
  // the window itself has not been shown, as the check below confirms.
  EXPECT_TRUE(window.LabelLocked->isHidden());
  EXPECT_TRUE(window.PBar->isHidden());
  EXPECT_TRUE(window.isHidden());
  // Entry 0 of the Libraries menu exists from the start.
  ASSERT_EQ(window.LibraryEntryCount(), 1);
  EXPECT_EQ(window.LibraryEntry(0)->text(), QString());
  // Nothing has been sorted yet: an empty column name and an order of 0.
  EXPECT_EQ(window.LastSortColumn, QString());
  EXPECT_EQ(window.LastSortOrder, 0);
  // The General tab is selected and its frames show; the other tabs' frames wait hidden beside the
  // window, where Tab would otherwise take the focus into controls nobody sees.
  EXPECT_EQ(window.TabStrip->currentIndex(), 0);
  // The window's own tab query must agree with the strip's index 0.
  EXPECT_EQ(window.CurrentTab(), DMMain::TabGeneral);
  EXPECT_FALSE(window.FrameOptions->isHidden());
  // The casts give the braced list a single element type, QWidget*, so the range-for can deduce
  // it.
  for (QWidget* frame : {static_cast<QWidget*>(window.FrameRules), static_cast<QWidget*>(window.FramePause)})
    EXPECT_TRUE(frame->isHidden()) << frame->objectName().toStdString();
}

TEST_F(DMMainFixture, TabsWithTheirTooltips) {
  // The ASSERT comes before the loop so that a missing tab stops the test instead of reading tabs
  // that do not exist.
  ASSERT_EQ(window.TabStrip->count(), 3);
  const char* const captions[] = {"General", "Libraries", "Pause"};
  const char* const tips[] = {"General Options", "Libraries and rules to process", "Pause Options"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window.TabStrip->tabText(i), QLatin1String(captions[i]));
    EXPECT_EQ(window.TabStrip->tabToolTip(i), QLatin1String(tips[i]));
  }
}

TEST_F(DMMainFixture, TextBoxLimitsAndAlignment) {
  const struct {
    QLineEdit* box;
    int typedLimit;  // 0: none
  } boxes[] = {{window.TextLoopDelay, 0},
               {window.TextRetryCount, 4},
               {window.TextBatchSize, 4},
               {window.TextPauseStart, 5},
               {window.TextPauseEnd, 5}};
  // A limit of 0 means TypedLimit must report 0, so TextLoopDelay takes text of any length.
  // Alignment is tested as a bit because the value can also carry a vertical flag.
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box->objectName().toStdString());
    EXPECT_EQ(TypedLimit(b.box), b.typedLimit);
    EXPECT_TRUE(b.box->alignment() & Qt::AlignRight);
  }
}

// A key or a commit that does not fit leaves what the box held as it was.
TEST_F(DMMainFixture, ACharacterTypedInPartsKeepsWhatEveryLimitedBoxHeld) {
  // The expected names are the four boxes given a nonzero typed limit in the previous test.
  // TextLoopDelay, whose limit is 0, is not among them.
  const std::vector<amb::test::LimitedBox> boxes = amb::test::LimitedBoxesOf(window);
  EXPECT_EQ(amb::test::NamesOf(boxes),
            QStringList({"TextBatchSize", "TextPauseEnd", "TextPauseStart", "TextRetryCount"}));
  // TypingFaults must give an empty list; any entry it returns describes a fault, and the box's
  // name tags the failure.
  for (const amb::test::LimitedBox& box : boxes)
    EXPECT_EQ(amb::test::TypingFaults(box), QStringList()) << box.Box->objectName().toStdString();
}

TEST_F(DMMainFixture, ResultsListColumns) {
  const QTreeWidget* list = window.ListResults;
  // The ASSERT makes sure the loop below reads only columns that exist.
  ASSERT_EQ(list->columnCount(), 4);
  const char* const headers[] = {"#", "Library", "DateTime", "Results"};
  const int widths[] = {560, 1030, 1600, 1100};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list->headerItem()->text(i), QLatin1String(headers[i]));
    EXPECT_EQ(list->columnWidth(i), TwipsToPixels(widths[i]));
  }
  EXPECT_EQ(list->font().family(), QStringLiteral("Arial"));
  // 8.25 is exact in binary, so the double comparison holds whenever the font was set to that
  // size.
  EXPECT_DOUBLE_EQ(list->font().pointSizeF(), 8.25);
  // With sorting off, a header click does not reorder the rows by itself.
  EXPECT_FALSE(list->isSortingEnabled());
}

TEST_F(DMMainFixture, ColoursOfTheDesign) {
  // Named colours used by several rows below. darkBlue uses 192 for blue, not 128.
  const QColor blue(0, 0, 255), darkBlue(0, 0, 192), darkRed(128, 0, 0), red(255, 0, 0), green(0, 128, 0);
  const struct {
    QWidget* widget;
    QPalette::ColorRole role;
    QColor colour;
  } cases[] = {
      {&window, QPalette::Window, QColor(192, 192, 192)},
      {window.FrameButtons, QPalette::Window, QColor(224, 224, 224)},
      {window.FrameCounters, QPalette::Window, QColor(224, 224, 224)},
      {window.FrameDocLibrary, QPalette::Window, QColor(224, 224, 224)},
      {window.FrameRuleName, QPalette::Window, QColor(224, 224, 224)},
      {window.FrameStatus, QPalette::Window, QColor(224, 224, 224)},
      {window.FrameInfo, QPalette::Window, QColor(224, 224, 224)},
      {window.CheckLoop, QPalette::WindowText, blue},
      {window.CheckPauseTime, QPalette::WindowText, blue},
      {window.LabelRetryCount, QPalette::WindowText, blue},
      {window.TextBatchSize, QPalette::Text, darkBlue},
      {window.TextPauseStart, QPalette::Text, darkBlue},
      {window.TextPauseEnd, QPalette::Text, darkBlue},
      {window.FrameTVRules, QPalette::WindowText, blue},
      {window.Button_Go, QPalette::Button, QColor(0, 255, 0)},
      {window.Button_Exit, QPalette::Button, QColor(255, 0, 0)},
      {window.LabelTrelStatus, QPalette::WindowText, darkRed},
      {window.LabelLocked, QPalette::WindowText, darkRed},
      {window.LabelTotalCaption, QPalette::WindowText, blue},
      {window.LabelErrorsCaption, QPalette::WindowText, red},
      {window.LabelStatus, QPalette::WindowText, blue},
      {window.LabelLibraryName, QPalette::WindowText, green},
      {window.LabelPrimaryGroup, QPalette::WindowText, green},
      {window.LabelUserName, QPalette::WindowText, green},
  };
  // Only the Active colour group is compared, so inactive or disabled colours may differ.
  for (const auto& c : cases)
    EXPECT_EQ(c.widget->palette().color(QPalette::Active, c.role), c.colour)
        << c.widget->objectName().toStdString();
}

// The window's name, fixed size, title-bar buttons and client font as the design gives them.
TEST_F(DMMainFixture, FixedSizeWindowWithoutMaximise) {
  EXPECT_EQ(window.objectName(), QStringLiteral("DMMain"));
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  // The client width goes through the same twips conversion as every control. The height is not
  // checked here.
  EXPECT_EQ(window.centralWidget()->width(), TwipsToPixels(DMMain::kDesignClientTwips.width()));
  const QFont font = window.centralWidget()->font();
  EXPECT_EQ(font.family(), QStringLiteral("Arial"));
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25);
}

// The window's fonts are wider here than where its layout was drawn: every caption must still show
// whole in the place its label is given.
TEST_F(DMMainFixture, EveryCaptionShowsWholeInItsLabel) {
  // findChildren searches recursively, so labels inside hidden frames are checked too.
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    const QString caption = label->text();
    // Empty labels and labels without word wrap are skipped; only wrapping labels are checked.
    if (caption.isEmpty() || !label->wordWrap()) continue;
    SCOPED_TRACE(label->objectName().toStdString() + ": " + caption.toStdString());
    const int room = label->contentsRect().width();
    // Each word is taken by value, so remove changes a copy and not the caption. '&' is removed
    // because a mnemonic marker is not drawn. A caption such as "&Retry Count:" is therefore
    // measured as "Retry" and "Count:", each of which must fit the label's inner width.
    for (QString word : caption.split(u' ', Qt::SkipEmptyParts))
      EXPECT_LE(label->fontMetrics().horizontalAdvance(word.remove(u'&')), room) << word.toStdString();
    // heightForWidth at the label's current width gives the height the wrapped text needs. It must
    // fit the label's height so that no line is cut off at the bottom.
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
  }
}

TEST_F(DMMainFixture, TimerWindowIsATopLevelWindowOfItsOwn) {
  QWidget* timer = window.Ambrellis_Timer;
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->objectName(), QStringLiteral("Ambrellis_Timer"));
  // isWindow is true: the timer is a top-level window, even though it is reached through a member
  // of the main window.
  EXPECT_TRUE(timer->isWindow());
  EXPECT_EQ(timer->windowTitle(), QStringLiteral("Calculating averages..."));
  // At start the timer is not shown; the window's TimerVisible must report false.
  EXPECT_FALSE(window.TimerVisible());
}
