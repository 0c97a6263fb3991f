// The frames and controls of the main window, placed as designed in twips.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "common/TextSemantics.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/DMMainLook.h"
#include "widgets/TypedLine.h"
#include "widgets/WrappingCheckBox.h"

namespace amb {

namespace {

using look::Twips;

// Caption labels left of a value and the value labels of the counters share these sizes.
constexpr int kRowHeight = 255;
// Check boxes are as tall as two caption lines, centred on the text boxes beside them.
constexpr int kCheckHeight = 390;

// Every control here is placed absolutely in twips, relative to its parent's top-left, with no
// layout. The object name must match the member's name, because the rest of the program finds
// controls by objectName.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QRect& twips, const QColor& background,
                     const QString& title = {}) {
  auto* frame = new QGroupBox(title, parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setGeometry(Twips(twips));
  look::SetBackground(frame, background);
  return frame;
}

// Check boxes are placed by their left and top edge and, unless a size is given, are as wide as
// their caption needs.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, const QString& tooltip,
                     int left, int top, QSize sizeTwips = {}) {
  auto* box = new WrappingCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setToolTip(tooltip);
  look::SetTextColour(box, look::kBlue);
  // A default QSize is empty, so without a size only left and top come from twips. The width is
  // the caption's own size hint, and the height is the fixed 390 twips of kCheckHeight; CheckLoop,
  // for example, sits at (360, 240) twips and is 390 twips tall.
  if (sizeTwips.isEmpty()) {
    box->setGeometry(TwipsToPixels(left), TwipsToPixels(top), box->sizeHint().width(),
                     TwipsToPixels(kCheckHeight));
  } else {
    box->setGeometry(Twips({left, top, sizeTwips.width(), sizeTwips.height()}));
  }
  return box;
}

DMMainLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& twips,
                       Qt::Alignment alignment, const QColor& colour, const QString& tooltip = {}) {
  auto* label = new DMMainLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(Twips(twips));
  // Label texts start at the top and wrap at word boundaries within the label's width.
  label->setAlignment(alignment | Qt::AlignTop);
  // Without wrapping, a caption wider than its label would be cut off.
  label->setWordWrap(true);
  label->setToolTip(tooltip);
  look::SetTextColour(label, colour);
  return label;
}

DMMainLabel* MakeValueLabel(QWidget* parent, const char* name, const QRect& twips, Qt::Alignment alignment,
                            const QColor& colour, const QString& tooltip = {}) {
  // A value label starts empty and is framed as a sunken panel. Its value is written at run time
  // through its name.
  DMMainLabel* label = MakeLabel(parent, name, QString(), twips, alignment, colour, tooltip);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setLineWidth(1);
  return label;
}

// Text boxes are right-aligned; 0 as maxLength leaves the box without a limit.
QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QRect& twips, int maxLength,
                       const QString& tooltip, const QColor& colour = look::kBlack) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(Twips(twips));
  box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Only a positive maxLength limits typing. TextLoopDelay passes 0 and has no limit, the retry
  // and batch boxes are held to 4 characters, and the two pause-time boxes to 5.
  if (maxLength > 0) LimitTyping(box, maxLength);
  box->setToolTip(tooltip);
  look::SetTextColour(box, colour);
  return box;
}

QTreeWidget* MakeCheckTree(QWidget* parent, const char* name, const QRect& twips,
                           const QString& tooltip = {}) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setGeometry(Twips(twips));
  // The trees show one column without a header.
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setToolTip(tooltip);
  return tree;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& twips,
                        const QString& tooltip) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(Twips(twips));
  button->setToolTip(tooltip);
  return button;
}

}  // namespace

// The tab strip covers the first column of the client area. Its three pages are empty widgets: the
// frames are children of client_, not of the pages. TabStrip_Click moves the chosen tab's frames
// to 60 and 360 twips from the strip's corner.
void DMMain::BuildLayout() {
  TabStrip = new QTabWidget(client_);
  TabStrip->setObjectName(QStringLiteral("TabStrip"));
  TabStrip->setGeometry(Twips({0, 0, 4755, 5175}));
  const struct {
    const char* caption;
    const char* tooltip;
  } tabs[] = {{"General", "General Options"},
              {"Libraries", "Libraries and rules to process"},
              {"Pause", "Pause Options"}};
  for (const auto& tab : tabs) {
    // addTab returns the indexes 0, 1 and 2 in this order, which must match the Tab enum (General,
    // Libraries, Pause) that TabStrip_Click checks.
    const int index = TabStrip->addTab(new QWidget(TabStrip), QString::fromLatin1(tab.caption));
    TabStrip->setTabToolTip(index, QString::fromLatin1(tab.tooltip));
  }

  // The designed frames stand in three columns starting at 0, 4800 and 9480 twips. For example,
  // FramePause ends at 9480 + 4540 = 14020, inside the 14040-twip designed client width.
  FrameOptions = MakeFrame(client_, "FrameOptions", {0, 360, 4680, 2080}, look::kFormGrey);
  FrameListResults = MakeFrame(client_, "FrameListResults", {0, 2400, 4695, 2715}, look::kFormGrey);
  FrameRules = MakeFrame(client_, "FrameRules", {4800, 360, 4640, 4740}, look::kFormGrey);
  FramePause = MakeFrame(client_, "FramePause", {9480, 360, 4540, 4740}, look::kFormGrey);
  FrameButtons = MakeFrame(client_, "FrameButtons", {0, 5160, 4740, 765}, look::kFrameGrey);
  FrameCounters = MakeFrame(client_, "FrameCounters", {0, 5790, 4740, 1800}, look::kFrameGrey);
  FrameStatus =
      MakeFrame(client_, "FrameStatus", {0, 7540, 4740, 1140}, look::kFrameGrey, QStringLiteral("Status"));
  FrameInfo = MakeFrame(client_, "FrameInfo", {0, 8640, 4740, 420}, look::kFrameGrey);

  // These run after the frames exist, since each one fills one of the frames made above.
  BuildOptions();
  BuildPause();
  BuildRules();
  BuildResults();
  BuildButtons();
  BuildCounters();
  BuildStatusAndInfo();
  // The buttons frame reaches into the counters frame; its "Locked" label lies in that strip.
  FrameButtons->raise();
  // The pages of the other tabs wait beside the window until their tab is chosen: shown there, Tab
  // would take the focus into controls nobody sees.
  FrameRules->hide();
  FramePause->hide();
}

void DMMain::BuildOptions() {
  QWidget* f = FrameOptions;
  const Qt::Alignment right = Qt::AlignRight;
  const QString retryTip = QStringLiteral("The number of times to retry a document before 'giving up'");
  const QString batchTip = QStringLiteral("Enter the size of each batch of rows to process");

  CheckLoop = MakeCheck(f, "CheckLoop", QStringLiteral("Loop Continuously"),
                        QStringLiteral("Run continuously"), 360, 240);
  // Wider to the left than drawn, so that its caption fits on two lines in this font; the text
  // still ends beside its box.
  LabelLoopDelay = MakeLabel(f, "LabelLoopDelay", QStringLiteral("Delay Time (In Seconds):"),
                             {2160, 240, 1095, 495}, right, look::kBlue);
  // This label has no mnemonic or buddy. A click on it focuses the box through
  // LabelLoopDelay_Click, and leaving the box normalises its count.
  TextLoopDelay = MakeTextBox(f, "TextLoopDelay", {3360, 300, 975, 285}, 0, QString());

  // Its caption wraps beside the log folder button.
  CheckLogMethod = MakeCheck(f, "CheckLogMethod", QStringLiteral("&Verbose Logging"),
                             QStringLiteral("Log each operation"), 360, 630, {1080, kCheckHeight});
  ButtonLogDir = MakeButton(f, "ButtonLogDir", QStringLiteral(".."), {1440, 660, 255, 315},
                            QStringLiteral("Designate location for logfile"));
  // The retry and batch labels run from 2280 to 3255 twips, and LabelLoopDelay from 2160 to 3255.
  // So every caption ends 105 twips left of its text box at 3360.
  LabelRetryCount = MakeLabel(f, "LabelRetryCount", QStringLiteral("&Retry Count:"),
                              {2280, 750, 975, kRowHeight}, right, look::kBlue, retryTip);
  TextRetryCount = MakeTextBox(f, "TextRetryCount", {3360, 690, 975, 285}, 4, retryTip);
  // As its buddy, the box takes the focus when the caption's mnemonic (Alt+R) is pressed.
  LabelRetryCount->setBuddy(TextRetryCount);

  CheckDisplayErrors =
      MakeCheck(f, "CheckDisplayErrors", QStringLiteral("Display Errors"),
                QStringLiteral("Display errors (will require intervention to continue)"), 360, 1020);
  LabelBatchSize = MakeLabel(f, "LabelBatchSize", QStringLiteral("&Batch Size:"),
                             {2280, 1110, 975, kRowHeight}, right, look::kBlue, batchTip);
  TextBatchSize = MakeTextBox(f, "TextBatchSize", {3360, 1080, 975, 285}, 4, batchTip, look::kDarkBlue);
  LabelBatchSize->setBuddy(TextBatchSize);

  CheckProcessOrder = MakeCheck(
      f, "CheckProcessOrder", QStringLiteral("Process Descending"),
      QStringLiteral("Process documents in descending order (otherwise, will process in ascending order)"),
      360, 1350);
  // This box sits in the second column, between the rows at 1350 and 1680, and carries no tooltip.
  CheckLockWorkstation =
      MakeCheck(f, "CheckLockWorkstation", QStringLiteral("Lock computer on Go!"), QString(), 2520, 1515);
  CheckProcessFolderItems = MakeCheck(f, "CheckProcessFolderItems", QStringLiteral("Process Folder Items"),
                                      QStringLiteral("Process Folder Items in needs_foldering"), 360, 1680);
}

void DMMain::BuildPause() {
  // The pause-time frame is a child of FramePause, so TabStrip_Click moves it along with
  // FramePause. ApplyScreenLock disables this inner frame only, so TVPause, placed directly in
  // FramePause below it, stays usable while locked.
  FramePauseTime = MakeFrame(FramePause, "FramePauseTime", {30, 120, 4485, 750}, look::kFormGrey);
  QWidget* f = FramePauseTime;
  CheckPauseTime =
      MakeCheck(f, "CheckPauseTime", QStringLiteral("Enable Pause Timer"),
                QStringLiteral("Check this box to enable the pause timer (set the start/end time)"), 330, 240,
                {1560, kCheckHeight});
  TextPauseStart = MakeTextBox(f, "TextPauseStart", {1920, 300, 975, 285}, 5,
                               QStringLiteral("Enter the pause Start time (24 hour clock)"), look::kDarkBlue);
  LabelPause = MakeLabel(f, "LabelPause", QStringLiteral("to"), {3000, 315, 255, kRowHeight},
                         Qt::AlignHCenter, look::kBlue);
  TextPauseEnd = MakeTextBox(f, "TextPauseEnd", {3360, 300, 975, 285}, 5,
                             QStringLiteral("Enter the pause End time (24 hour clock)"), look::kDarkBlue);
  // The tree starts at 900 twips, 30 below the pause-time frame's bottom edge (120 + 750).
  TVPause = MakeCheckTree(FramePause, "TVPause", {15, 900, 4485, 3780});
}

void DMMain::BuildRules() {
  // Locking disables FrameTVRules and with it TVRules, while FrameRules itself stays enabled.
  FrameTVRules = MakeFrame(FrameRules, "FrameTVRules", {60, 120, 4540, 4575}, look::kFormGrey);
  look::SetTextColour(FrameTVRules, look::kBlue);
  TVRules =
      MakeCheckTree(FrameTVRules, "TVRules", {15, 120, 4485, 4410},
                    QStringLiteral("Enable/Disable a library, dbl-click on a library name to display rules "
                                   "to enable/disable, or right-mouse click for menu."));
  look::SetTextColour(TVRules, look::kBlack);
}

void DMMain::BuildResults() {
  ListResults = new QTreeWidget(FrameListResults);
  ListResults->setObjectName(QStringLiteral("ListResults"));
  ListResults->setGeometry(Twips({30, 120, 4635, 2580}));
  ListResults->setFont(look::FormFont());
  // The list has no root decoration and selects whole rows.
  ListResults->setRootIsDecorated(false);
  ListResults->setUniformRowHeights(true);
  ListResults->setAllColumnsShowFocus(true);
  ListResults->setSelectionBehavior(QAbstractItemView::SelectRows);
  const struct {
    const char* header;
    int width;
  } columns[] = {{"#", 560}, {"Library", 1030}, {"DateTime", 1600}, {"Results", 1100}};
  QStringList headers;
  for (const auto& column : columns) headers << QString::fromLatin1(column.header);
  ListResults->setHeaderLabels(headers);
  // The header labels and the width table are in the same order, so index i pairs each header with
  // its width.
  for (int i = 0; i < headers.size(); ++i) ListResults->setColumnWidth(i, TwipsToPixels(columns[i].width));
  // With stretching off, each column keeps the width set here. Clickable sections feed
  // ListResults_ColumnClick, which chooses the sort order itself and so keeps the sort arrow
  // hidden.
  ListResults->header()->setStretchLastSection(false);
  ListResults->header()->setSectionsClickable(true);
  ListResults->header()->setSortIndicatorShown(false);
}

void DMMain::BuildButtons() {
  QWidget* f = FrameButtons;
  // Enter presses Go when no button has the focus, and Esc clicks Exit while it is enabled
  // (PreviewKey).
  Button_Go = MakeButton(f, "Button_Go", QStringLiteral("&Go!"), {840, 210, 975, 375},
                         QStringLiteral("Start processing documents"));
  look::SetButtonColour(Button_Go, look::kGoGreen);
  // This label lies between the buttons: Go spans 840 to 1815 twips, it spans 1800 to 2895, and
  // Exit starts at 2880.
  LabelTrelStatus =
      MakeLabel(f, "LabelTrelStatus", QString(), {1800, 120, 1095, 375}, Qt::AlignHCenter, look::kDarkRed);
  Button_Exit = MakeButton(f, "Button_Exit", QStringLiteral("&Exit"), {2880, 210, 975, 375},
                           QStringLiteral("Exit this program"));
  look::SetButtonColour(Button_Exit, look::kExitRed);
  // The label's bottom edge, 510 + 255 = 765, is the frame's own height. It stays hidden until
  // ApplyScreenLock shows it for a locked screen.
  LabelLocked = MakeLabel(f, "LabelLocked", QStringLiteral("Locked"), {1920, 510, 855, 255}, Qt::AlignHCenter,
                          look::kDarkRed);
  LabelLocked->hide();
}

void DMMain::BuildCounters() {
  QWidget* f = FrameCounters;
  const Qt::Alignment right = Qt::AlignRight;

  // The library and rule-name panels share the top strip of the counters frame. The rule-name
  // panel starts at 2100 twips, 15 left of the library panel's edge at 2115.
  FrameDocLibrary = MakeFrame(f, "FrameDocLibrary", {0, 60, 2115, 460}, look::kFrameGrey);
  LabelDocLibraryCaption = MakeLabel(FrameDocLibrary, "LabelDocLibraryCaption", QStringLiteral("Library"),
                                     {60, 150, 555, kRowHeight}, right, look::kBlue);
  LabelDocLibrary = MakeValueLabel(FrameDocLibrary, "LabelDocLibrary", {660, 120, 1395, kRowHeight},
                                   Qt::AlignHCenter, look::kBlack);
  FrameRuleName = MakeFrame(f, "FrameRuleName", {2100, 60, 2630, 460}, look::kFrameGrey);
  LabelRuleNameText = MakeValueLabel(FrameRuleName, "LabelRuleNameText", {60, 105, 2510, 300},
                                     Qt::AlignHCenter, look::kBlack);

  // There are six counter rows in two columns of three, 240 twips apart (tops 600, 840, 1080).
  // Left captions end at 60 + 975 = 1035, before values at 1080. Right captions all end at 3435
  // (2100 + 1335, or 2340 + 1095 for Errors), before values at 3480.
  const struct {
    const char* captionName;
    const char* caption;
    const char* valueName;
    int captionLeft, captionWidth, valueLeft, valueWidth, top;
    const char* captionTip;
    const char* valueTip;
    QColor captionColour;
  } rows[] = {
      {"LabelTotalCaption", "Total", "LabelTotal", 60, 975, 1080, 975, 600,
       "Total rows this batch to process", "Total rows this batch to process", look::kBlue},
      {"LabelReadCaption", "Processed", "LabelRead", 60, 975, 1080, 975, 840, "Batch rows processed",
       "Batch rows processed", look::kBlue},
      {"LabelNFCaption", "N.F. Rows", "LabelNF", 60, 975, 1080, 975, 1080, "Needs_Foldering rows processed",
       "Needs_Foldering rows processed", look::kBlue},
      {"LabelAddedDocsCaption", "Profiles foldered", "LabelAddedDocs", 2100, 1335, 3480, 1095, 600, "",
       "Profiles (including folders) added", look::kBlue},
      {"LabelAddedFoldersCaption", "Folders created", "LabelAddedFolders", 2100, 1335, 3480, 1095, 840, "",
       "Folders added", look::kBlue},
      {"LabelErrorsCaption", "Errors", "LabelErrors", 2340, 1095, 3480, 1095, 1080, "",
       "Errors encountered while processing profiles", look::kRed},
  };
  // Both pointer arrays follow the order of rows. For example, index 2 pairs "N.F. Rows" with
  // LabelNFCaption and LabelNF, so reordering one table without the others attaches texts to the
  // wrong members.
  DMMainLabel** captions[] = {&LabelTotalCaption,     &LabelReadCaption,         &LabelNFCaption,
                              &LabelAddedDocsCaption, &LabelAddedFoldersCaption, &LabelErrorsCaption};
  DMMainLabel** values[] = {&LabelTotal,     &LabelRead,         &LabelNF,
                            &LabelAddedDocs, &LabelAddedFolders, &LabelErrors};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    *captions[i] = MakeLabel(f, row.captionName, QString::fromLatin1(row.caption),
                             {row.captionLeft, row.top, row.captionWidth, kRowHeight}, right,
                             row.captionColour, QString::fromLatin1(row.captionTip));
    *values[i] = MakeValueLabel(f, row.valueName, {row.valueLeft, row.top, row.valueWidth, kRowHeight}, right,
                                look::kBlack, QString::fromLatin1(row.valueTip));
  }

  // The bar lies below the three counter rows across the frame's width. It is hidden here and
  // shown through SetProgressVisible.
  PBar = new QProgressBar(f);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setGeometry(Twips({0, 1500, 4695, 255}));
  PBar->setTextVisible(false);
  PBar->hide();
}

void DMMain::BuildStatusAndInfo() {
  // Status texts go to the QLabel named "LabelStatus" of the status window, which is this label
  // unless another window was set.
  LabelStatus =
      MakeLabel(FrameStatus, "LabelStatus", QString(), {120, 180, 4455, 840}, Qt::AlignHCenter, look::kBlue);

  const struct {
    const char* name;
    QRect place;
    const char* tooltip;
  } labels[] = {
      {"LabelLibraryName", {0, 120, 1455, 255}, "Right-click here to change current library"},
      {"LabelPrimaryGroup", {1440, 120, 1815, 255}, "Your primary group"},
      {"LabelUserName", {3240, 120, 1455, 255}, "Your login id"},
  };
  // This table's order matches labels[], so each created label is stored in its member by index.
  DMMainLabel** targets[] = {&LabelLibraryName, &LabelPrimaryGroup, &LabelUserName};
  // The three panels share the strip as designed, and one whose name is longer takes room from the
  // others rather than cut it; a name keeps some room from its panel's edges.
  auto* strip = new QHBoxLayout(FrameInfo);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  for (size_t i = 0; i < std::size(labels); ++i) {
    DMMainLabel* label = MakeValueLabel(FrameInfo, labels[i].name, labels[i].place, Qt::AlignHCenter,
                                        look::kGreen, QString::fromLatin1(labels[i].tooltip));
    // The placed geometry is overridden by the layout. Each panel's designed width is used as its
    // stretch factor, so the 4740-twip strip is shared roughly 1455 : 1815 : 1455.
    label->setWordWrap(false);
    label->setMargin(2);
    // No wrapping keeps a name on one line, and a zero minimum width lets the layout narrow a
    // panel below its text's width.
    label->setMinimumWidth(0);
    strip->addWidget(label, labels[i].place.width(), Qt::AlignVCenter);
    *targets[i] = label;
  }
}

}  // namespace amb
