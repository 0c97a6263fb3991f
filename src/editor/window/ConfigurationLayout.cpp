// The rules editor window's controls as laid out: the general settings, rule tabs and libraries pages.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>

#include "common/TextSemantics.h"
#include "common/rules/RuleRecord.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/HelpTextLabel.h"
#include "editor/window/LayoutHelpers.h"
#include "editor/window/TabRows.h"
#include "widgets/TypedTextBox.h"
#include "widgets/WrappingCheckBox.h"

namespace amb {

namespace {

// The places of a settings row's text column: no box types more than it stores.
constexpr int kTextColumnPlaces = 1024;

// A group box named through Named, with no caption unless one is given.
QGroupBox* Frame(QWidget* parent, const char* name, const QString& caption = {}) {
  return Named(new QGroupBox(caption, parent), name);
}

// A scroll area fits its text to the room and sets its scroll bars when told that the text changed,
// which it is only while it shows: a help text given (or a font changed) while the window is hidden
// is fitted again when the area comes up.
class FitAgainOnShow : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // sendEvent delivers the layout request at once, before the show goes on, and returning false
    // lets the Show event reach the area as usual.
    if (event->type() == QEvent::Show) {
      QEvent fit(QEvent::LayoutRequest);
      QCoreApplication::sendEvent(watched, &fit);
    }
    return false;
  }
};

// A button's least width is its caption's, whatever the text size: the style's usual least width
// for a button with text is wider than a row of the page's buttons leaves each.
class CaptionWideButton : public QObject {
 public:
  // The filter is the button's child, so it goes with the button. It fits once here, and again on
  // each font change once the caller installs it as the button's event filter.
  explicit CaptionWideButton(QPushButton* button) : QObject(button) { Fit(button); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FontChange) Fit(static_cast<QPushButton*>(watched));
    return false;
  }

 private:
  static void Fit(QPushButton* button) {
    // The width is the caption's as drawn, with "&" hidden for the mnemonic, plus the style's
    // button margin on each side: "&New" is measured as "New".
    const int frame = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    button->setMinimumWidth(button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() +
                            2 * frame);
  }
};

// A help text wraps at its words, and a word wider than the frame where the edge comes; a text
// taller than the frame scrolls.
QLabel* HelpLabel(QGroupBox* frame, const char* name) {
  QScrollArea* scroll = MakeHoldingArea(frame);
  // The filter is the area's child and lives as long as it does; the viewport does not paint, so
  // the frame's colour shows around the text.
  scroll->installEventFilter(new FitAgainOnShow(scroll));
  scroll->viewport()->setAutoFillBackground(false);
  auto* label = Named(new HelpTextLabel, name);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // A palette colour, not a style sheet: a label under a style sheet of its own keeps the font it
  // was first shown with when its window's font changes.
  QPalette navy = label->palette();
  // Navy, set on WindowText, the role a label draws its text in.
  navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
  label->setPalette(navy);
  scroll->setWidget(label);
  label->setAutoFillBackground(false);  // the frame's colour shows through, as around it
  auto* layout = new QVBoxLayout(frame);
  // Narrow side margins: the widest template token of a help ("(%AUTHOR.PRIMARY_GROUP%") reads
  // within the frame, never scrolled sideways into view.
  const QMargins margins = layout->contentsMargins();
  // Two pixels on the left and none on the right; top and bottom keep the layout's own margins.
  layout->setContentsMargins(2, margins.top(), 0, margins.bottom());
  layout->addWidget(scroll);
  return label;
}

// A caption wider than its page (a larger text size) wraps instead of being cut.
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption) {
  auto* box = Named(new WrappingCheckBox(caption, parent), name);
  // Each settings box takes three states: partly checked as well as checked and unchecked.
  box->setTristate(true);
  return box;
}

QComboBox* Combo(QWidget* parent, const char* name) {
  return Named(new QComboBox(parent), name);
}

QLineEdit* Text(QWidget* parent, const char* name, int maxLength = 32767) {
  auto* text = Named(new QLineEdit(parent), name);
  // The default cap, 32767, is also Qt's own for a line edit.
  text->setMaxLength(maxLength);
  return text;
}

// The criteria and security boxes: fixed-pitch, so that the columns of a template line up.
QPlainTextEdit* Box(QWidget* parent, const char* name) {
  auto* box = Named(new TypedTextBox(kTextColumnPlaces, parent), name);
  // The Monospace hint lets another fixed-pitch font stand in where Courier New is missing.
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(8.25);
  box->setFont(font);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab goes on to the next control, as in a one-line box.
  box->setTabChangesFocus(true);
  return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& tip = {}) {
  auto* button = Named(new QPushButton(caption, parent), name);
  // An empty tip leaves the button with no tooltip at all.
  if (!tip.isEmpty()) button->setToolTip(tip);
  return button;
}

}  // namespace

void AmbrellisConfiguration::BuildLayout() {
  setObjectName(QStringLiteral("Ambrellis_Configuration"));
  // A tool window whose title bar shows only the hints named here: with CustomizeWindowHint set,
  // no close, minimise or maximise button is added.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The design's small dialog font: the captions are laid out for it.
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  // Sizes here are in Twips units. The window is fixed at 7500 + 120 = 7620 wide and 9930 high;
  // the status frame, from 8800 and 1130 high, ends at 9930, the window's foot.
  const int statusWidth = 7530;
  FrameForm = Frame(this, "FrameForm");
  // The form frame is 7500 wide and 8240 high, and holds the tab strip and the three pages.
  FrameForm->setGeometry(Twips(0, 0, statusWidth - 30, 8240));
  setFixedSize(TwipsToPixels(statusWidth - 30 + 120), TwipsToPixels(9930));

  // The main strip's three tabs are indexed 0 to 2; Form_KeyDown flips marks only at index 2, the
  // libraries tab.
  TabStripMain = Named(new QTabBar(FrameForm), "TabStripMain");
  TabStripMain->addTab(QStringLiteral("General"));
  TabStripMain->addTab(QStringLiteral("Rules"));
  TabStripMain->addTab(QStringLiteral("Libraries"));
  TabStripMain->setTabToolTip(0, QStringLiteral("General Ambrellis Configuration Settings"));
  TabStripMain->setTabToolTip(1, QStringLiteral("Rules Definition and Template Settings"));
  TabStripMain->setTabToolTip(2, QStringLiteral("Settings and rules applied to the selected libraries"));
  // The strip ends at 120 + 420 = 540, where the pages begin; each page, 7700 high, ends at 8240,
  // the form frame's foot.
  TabStripMain->setGeometry(Twips(40, 120, 7400, 420));

  FrameGeneral = Frame(FrameForm, "FrameGeneral");
  FrameRuleMain = Frame(FrameForm, "FrameRuleMain");
  FrameLibraries = Frame(FrameForm, "FrameLibraries");
  for (QGroupBox* page : {FrameGeneral, FrameRuleMain, FrameLibraries})
    page->setGeometry(Twips(40, 540, 7400, 7700));
  FrameGeneralHelp = Frame(FrameGeneral, "FrameGeneralHelp");
  FrameRuleHelp = Frame(FrameRuleMain, "FrameRuleHelp");
  FrameLibrariesHelp = Frame(FrameLibraries, "FrameLibrariesHelp");
  for (QGroupBox* help : {FrameGeneralHelp, FrameRuleHelp, FrameLibrariesHelp})
    help->setGeometry(Twips(4680, 120, 7400 - 4680 - 60, 7500));
  LabelGeneralHelp = HelpLabel(FrameGeneralHelp, "LabelGeneralHelp");
  LabelRuleHelp = HelpLabel(FrameRuleHelp, "LabelRuleHelp");
  LabelLibrariesHelp = HelpLabel(FrameLibrariesHelp, "LabelLibrariesHelp");

  BuildGeneralPage();
  BuildRulePages();
  BuildLibrariesPage();

  ButtonOK = Button(this, "ButtonOK", QStringLiteral("&Save"));
  // Save and Exit sit at 8300, between the form frame's foot at 8240 and the status frame at 8800;
  // Save spans 4200 to 5700, Exit 5880 to 7380.
  ButtonOK->setGeometry(Twips(4200, 8300, 1500, 400));
  ButtonCancel = Button(this, "ButtonCancel", QStringLiteral("E&xit"),
                        QStringLiteral("Close this form. Any additions or changes not saved will be lost."));
  ButtonCancel->setGeometry(Twips(5880, 8300, 1500, 400));
  // The status frame spans the window's full 7530 width below the buttons; its label is what the
  // test message's status callbacks read and write.
  FrameStatus = Frame(this, "FrameStatus");
  FrameStatus->setGeometry(Twips(0, 8800, statusWidth, 1130));
  LabelStatus = Named(new QLabel(FrameStatus), "LabelStatus");
  // A long status text wraps within the frame rather than running past it.
  LabelStatus->setWordWrap(true);
  (new QVBoxLayout(FrameStatus))->addWidget(LabelStatus);
}

void AmbrellisConfiguration::BuildGeneralPage() {
  // Where a larger text wraps its check boxes' captions, the fields scroll down rather than overlap;
  // they keep the page's width, and the captions wrap within it.
  QScrollArea* pane = Named(MakeHoldingArea(FrameGeneral), "PaneGeneral");
  // The pane spans 60 to 4620, clear of the help frame at 4680.
  pane->setGeometry(Twips(60, 120, 4560, 7500));
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pane->viewport()->setAutoFillBackground(false);
  auto* fields = new QWidget;
  fields->setAutoFillBackground(false);
  // Ignored across: the area gives the fields its own width whatever they ask for, so the captions
  // wrap instead of widening the page. Preferred down: the height follows the rows, and the pane
  // scrolls.
  fields->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* form = new QFormLayout(fields);
  // With no constraint, the layout does not hold the fields' widget to the layout's least size,
  // which would undo the ignored width.
  form->setSizeConstraint(QLayout::SetNoConstraint);
  // Each caption stands above its field.
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  LabelProfileExcludeColumn =
      Named(new QLabel(QStringLiteral("Profile &Exclude Column: "), fields), "LabelProfileExcludeColumn");
  ComboProfileExcludeColumn = Combo(fields, "ComboProfileExcludeColumn");
  // The buddy gives the caption's mnemonic its target, the combo.
  LabelProfileExcludeColumn->setBuddy(ComboProfileExcludeColumn);
  form->addRow(LabelProfileExcludeColumn, ComboProfileExcludeColumn);
  TextDefaultWorkspace = Text(fields, "TextDefaultWorkspace");
  LimitTyping(TextDefaultWorkspace, kTextColumnPlaces);
  // A caption given as text gets a label whose buddy is the field, so its "&W" works.
  form->addRow(QStringLiteral("Default &Workspace:"), TextDefaultWorkspace);
  TextEMailServer = Text(fields, "TextEMailServer");
  LimitTyping(TextEMailServer, 255);
  // The Test button sits in the server row; its click sends a test message to the server typed in
  // the box beside it.
  ButtonTest = Button(fields, "ButtonTest", QStringLiteral("Test"), QStringLiteral("Send a test message"));
  auto* server = new QHBoxLayout;
  // The server box takes the row's spare width; the button keeps its own.
  server->addWidget(TextEMailServer, 1);
  server->addWidget(ButtonTest);
  // A label of its own: a row given a layout rather than a widget gets no buddy from QFormLayout,
  // and "&E" would have no target.
  auto* serverLabel = new QLabel(QStringLiteral("&Email Server:"), fields);
  serverLabel->setBuddy(TextEMailServer);
  form->addRow(serverLabel, server);
  ComboDefaultFolderLibrary = Combo(fields, "ComboDefaultFolderLibrary");
  form->addRow(QStringLiteral("Default Folder Library:"), ComboDefaultFolderLibrary);
  TextMaxItemsToSort = Text(fields, "TextMaxItemsToSort");
  form->addRow(QStringLiteral("&Maximum # of  folder items to sort"), TextMaxItemsToSort);
  CheckContinueOnMove = Check(fields, "CheckContinueOnMove", QStringLiteral("&Continue on item move"));
  CheckReProfileOnMove = Check(fields, "CheckReProfileOnMove", QStringLiteral("&Re-profile on user move"));
  CheckWorkspaceThisUser = Check(fields, "CheckWorkspaceThisUser",
                                 QStringLiteral("&Add workspace entries for the Ambrellis User"));
  CheckTopLevelWarning =
      Check(fields, "CheckTopLevelWarning", QStringLiteral("Warn on creating &top level folders"));
  CheckDoDeletedDocs =
      Check(fields, "CheckDoDeletedDocs", QStringLiteral("Process documents with storagetype of Delete"));
  for (QCheckBox* box : {CheckContinueOnMove, CheckReProfileOnMove, CheckWorkspaceThisUser,
                         CheckTopLevelWarning, CheckDoDeletedDocs})
    form->addRow(box);
  // Leaving the column box with the none choice clears and disables the value box below it.
  ComboPeopleWSColumn = Combo(fields, "ComboPeopleWSColumn");
  form->addRow(QStringLiteral("People column to determine workspace"), ComboPeopleWSColumn);
  TextPeopleWSValue = Text(fields, "TextPeopleWSValue");
  LimitTyping(TextPeopleWSValue, 255);
  form->addRow(QStringLiteral("Value for above column (if any)"), TextPeopleWSValue);
  // The fields' layout is in place before setWidget, as QScrollArea needs; a layout added to the
  // widget afterwards would leave the fields unseen.
  pane->setWidget(fields);
}

namespace {

// The two pages that show the "Show Columns" button leave room for it at their foot.
void LeaveRoomForColumnsButton(QLayout* layout) {
  QMargins margins = layout->contentsMargins();
  // 600 Twips units of room: the 480-high button frame and 90 below it, with 30 to spare.
  margins.setBottom(margins.bottom() + TwipsToPixels(600));
  layout->setContentsMargins(margins);
}

}  // namespace

void AmbrellisConfiguration::BuildRulePages() {
  // The order matters: the templates page copies the parameters box's font, so BuildRuleParameters
  // runs first, and BuildShowColumns comes last, so its frame is made after the pages it stands
  // over.
  BuildRuleTabs();
  BuildRuleDefinition();
  BuildRuleParameters();
  BuildRuleTemplates();
  BuildRuleSecurity();
  BuildRuleOptions();
  BuildRuleWorkspace();
  BuildRuleAutobuilder();
  BuildShowColumns();
}

void AmbrellisConfiguration::BuildRuleTabs() {
  FrameRuleDescription = Frame(FrameRuleMain, "FrameRuleDescription");
  // The description frame spans 60 to 4680, meeting the rule help frame's left edge.
  FrameRuleDescription->setGeometry(Twips(60, 120, 4620, 7500));
  TabStripRules = Named(new QTabBar(FrameRuleDescription), "TabStripRules");
  for (const char* caption :
       {"Definition", "Parameters", "Templates", "Security", "Options", "Workspace", "Autobuilder"})
    TabStripRules->addTab(QLatin1String(caption));
  TabStripRules->setGeometry(Twips(30, 240, 4560, 735));
  // The seven tabs do not fit on one line of the strip's width: they stand in rows, and the pages
  // cover the strip below them, from 780 down.
  auto* tabRows = new TabRows(TabStripRules, 4, Twips(30, 210, 4560, 570), FrameRuleDescription);
  // Each page spans 780 to 7380 within the 7500-high description frame.
  const QRect page = Twips(30, 780, 4560, 6600);
  const auto rulePage = [&](const char* name, QWidget* parent) {
    QGroupBox* frame = Frame(parent, name);
    frame->setGeometry(page);
    tabRows->AddPage(frame);
    return frame;
  };
  FrameRuleDefinition = rulePage("FrameRuleDefinition", FrameRuleDescription);
  FrameRuleParameters = rulePage("FrameRuleParameters", FrameRuleDescription);
  FrameRuleTemplate = rulePage("FrameRuleTemplate", FrameRuleDescription);
  FrameRuleSecurity = rulePage("FrameRuleSecurity", FrameRuleDescription);
  FrameRuleOptions = rulePage("FrameRuleOptions", FrameRuleDescription);
  FrameRuleWorkspace = rulePage("FrameRuleWorkspace", FrameRuleDescription);
  // The autobuilder page is a child of the rule frame, not the description frame. At 90, 900 it
  // lies where the others do, since the description frame sits at 60, 120 and its pages at 30, 780
  // within it.
  FrameRuleAutobuilder = rulePage("FrameRuleAutobuilder", FrameRuleMain);
  FrameRuleAutobuilder->setGeometry(Twips(90, 900, 4560, 6600));
  tabRows->AddPage(FrameRuleAutobuilder);
}

void AmbrellisConfiguration::BuildRuleDefinition() {
  // Each caption stands above its combo, then the button row follows as one full-width row.
  auto* definition = new QFormLayout(FrameRuleDefinition);
  definition->setRowWrapPolicy(QFormLayout::WrapAllRows);
  // The lambda assigns through references, so the members themselves receive the new label and
  // combo.
  const auto labelled = [&](QLabel*& label, const char* labelName, const QString& caption, QComboBox*& combo,
                            const char* comboName) {
    label = Named(new QLabel(caption, FrameRuleDefinition), labelName);
    combo = Combo(FrameRuleDefinition, comboName);
    label->setBuddy(combo);
    definition->addRow(label, combo);
  };
  labelled(LabelRuleName, "LabelRuleName", QStringLiteral("Rule  Name:"), ComboFolderRule, "ComboFolderRule");
  labelled(LabelRuleFolderForm, "LabelRuleFolderForm", QStringLiteral("Folder Form:"), ComboFolderForm,
           "ComboFolderForm");
  labelled(LabelRuleProfileForm, "LabelRuleProfileForm", QStringLiteral("Profile Form:"), ComboProfileForm,
           "ComboProfileForm");
  labelled(LabelRulePurpose, "LabelRulePurpose", QStringLiteral("Purpose"), ComboRulePurpose,
           "ComboRulePurpose");
  // The six rule buttons sit in a frame of their own, added below the combos as a full-width row.
  FrameRuleButtons = Frame(FrameRuleDefinition, "FrameRuleButtons");
  auto* buttons = new QHBoxLayout(FrameRuleButtons);
  ButtonRuleAdd =
      Button(FrameRuleButtons, "ButtonRuleAdd", QStringLiteral("&New"), QStringLiteral("Create a new rule"));
  ButtonRuleCopy = Button(FrameRuleButtons, "ButtonRuleCopy", QStringLiteral("&Copy"),
                          QStringLiteral("Create a new rule"));
  ButtonRuleRename = Button(FrameRuleButtons, "ButtonRuleRename", QStringLiteral("Re&name"),
                            QStringLiteral("Rename the displayed rule"));
  ButtonRuleRemove = Button(FrameRuleButtons, "ButtonRuleRemove", QStringLiteral("Remo&ve"),
                            QStringLiteral("Remove the displayed rule"));
  ButtonMoveUp =
      Button(FrameRuleButtons, "ButtonMoveUp", QStringLiteral("\u25B2"), QStringLiteral("Move rule up"));
  ButtonMoveDown =
      Button(FrameRuleButtons, "ButtonMoveDown", QStringLiteral("\u25BC"), QStringLiteral("Move rule down"));
  // Six buttons share the page's width: each as wide as its caption needs, the room between them small.
  buttons->setSpacing(TwipsToPixels(30));
  buttons->setContentsMargins(TwipsToPixels(60), TwipsToPixels(60), TwipsToPixels(60), TwipsToPixels(60));
  // The four text buttons are kept caption-wide by CaptionWideButton, installed here as their
  // event filter so that a font change fits them again.
  for (QPushButton* b : {ButtonRuleAdd, ButtonRuleCopy, ButtonRuleRename, ButtonRuleRemove}) {
    b->installEventFilter(new CaptionWideButton(b));
    buttons->addWidget(b);
  }
  // The two arrow buttons keep a fixed 360 each, whatever the font.
  for (QPushButton* b : {ButtonMoveUp, ButtonMoveDown}) {
    b->setFixedWidth(TwipsToPixels(360));
    buttons->addWidget(b);
  }
  definition->addRow(FrameRuleButtons);
}

void AmbrellisConfiguration::BuildRuleParameters() {
  TextFolderRule = Box(FrameRuleParameters, "TextFolderRule");
  auto* parameters = new QVBoxLayout(FrameRuleParameters);
  parameters->addWidget(TextFolderRule);
  // The parameters box fills the page down to the room left for the columns button.
  LeaveRoomForColumnsButton(parameters);
}

void AmbrellisConfiguration::BuildRuleTemplates() {
  auto* templates = new QVBoxLayout(FrameRuleTemplate);
  LeaveRoomForColumnsButton(templates);
  templates->addWidget(new QLabel(QStringLiteral("Folder Template:"), FrameRuleTemplate));
  TreeFolderTemplate = Named(new QTreeWidget(FrameRuleTemplate), "TreeFolderTemplate");
  TreeFolderTemplate->setHeaderHidden(true);
  // The template tree takes the parameters box's fixed-pitch font, so the parameters page must be
  // built first.
  TreeFolderTemplate->setFont(TextFolderRule->font());
  // A level is shown whole: a line longer than the box scrolls sideways instead of ending in "...".
  TreeFolderTemplate->setTextElideMode(Qt::ElideNone);
  TreeFolderTemplate->header()->setStretchLastSection(false);
  // With the last section not stretched and sized to its contents, the column is as wide as the
  // longest level, and the horizontal bar appears when that is wider than the box.
  TreeFolderTemplate->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  TreeFolderTemplate->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The tree takes the page's spare height; the email box and level combo below keep their own.
  templates->addWidget(TreeFolderTemplate, 1);
  // The menu is parented to the window, not the page; each entry and the separator carry an object
  // name.
  MNTemplateMain = Named(new QMenu(QStringLiteral("Template"), this), "MNTemplateMain");
  const auto templateEntry = [this](const char* name, const QString& caption) {
    QAction* entry = MNTemplateMain->addAction(caption);
    entry->setObjectName(QLatin1String(name));
    return entry;
  };
  MNTemplateInsertAbove = templateEntry("MNTemplateInsertAbove", QStringLiteral("Insert Above"));
  MNTemplateInsertUnder = templateEntry("MNTemplateInsertUnder", QStringLiteral("Insert Below"));
  MNTemplateDelete = templateEntry("MNTemplateDelete", QStringLiteral("Delete Item"));
  MNTemplateMain->addSeparator()->setObjectName(QStringLiteral("MNTemplateLine01"));
  MNTemplateShowFullLine = templateEntry("MNTemplateShowFullLine", QStringLiteral("Show Full Line"));
  templates->addWidget(new QLabel(QStringLiteral("Email Folder Address Template:"), FrameRuleTemplate));
  TextEmailTemplate = Named(new TypedTextBox(255, FrameRuleTemplate), "TextEmailTemplate");
  TextEmailTemplate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TextEmailTemplate->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A fixed height of 735 and no scroll bars: the email template box shows what fits and is never
  // scrolled by a bar.
  TextEmailTemplate->setFixedHeight(TwipsToPixels(735));
  TextEmailTemplate->setTabChangesFocus(true);
  TextEmailTemplate->setToolTip(QStringLiteral("Enter the template for addressable email folders"));
  templates->addWidget(TextEmailTemplate);
  templates->addWidget(new QLabel(QStringLiteral("Email Folder Level:"), FrameRuleTemplate));
  ComboEmailLevel = Combo(FrameRuleTemplate, "ComboEmailLevel");
  // The email level combo is checked against the template levels on each change of its index.
  templates->addWidget(ComboEmailLevel);
}

void AmbrellisConfiguration::BuildRuleSecurity() {
  auto* security = new QVBoxLayout(FrameRuleSecurity);
  TextFolderSecurity = Box(FrameRuleSecurity, "TextFolderSecurity");
  // The security box takes the spare height above the lookup row.
  security->addWidget(TextFolderSecurity, 1);
  auto* lookups = new QHBoxLayout;
  ButtonPeopleLookup = Button(FrameRuleSecurity, "ButtonPeopleLookup", QStringLiteral(".."));
  ButtonGroupsLookup = Button(FrameRuleSecurity, "ButtonGroupsLookup", QStringLiteral(".."),
                              QStringLiteral("Press to display the Groups lookup form"));
  ButtonVarsLookup = Button(FrameRuleSecurity, "ButtonVarsLookup", QStringLiteral(".."),
                            QStringLiteral("Press to display the Variables drop-down list"));
  // Each lookup button follows its caption at a fixed 360; the stretch keeps the row to the left.
  const std::pair<const char*, QPushButton*> lookupButtons[] = {
      {"People:", ButtonPeopleLookup}, {"Groups:", ButtonGroupsLookup}, {"Variables", ButtonVarsLookup}};
  for (const auto& [caption, button] : lookupButtons) {
    lookups->addWidget(new QLabel(QLatin1String(caption), FrameRuleSecurity));
    button->setFixedWidth(TwipsToPixels(360));
    lookups->addWidget(button);
  }
  lookups->addStretch();
  security->addLayout(lookups);
  ComboVarsLookup = Combo(FrameRuleSecurity, "ComboVarsLookup");
  // White on red, and hidden when the page is built.
  ComboVarsLookup->setStyleSheet(QStringLiteral("QComboBox { color: white; background: rgb(192, 0, 0); }"));
  security->addWidget(ComboVarsLookup);
  ComboVarsLookup->hide();
}

QCheckBox* AmbrellisConfiguration::RuleCheck(QWidget* parent, int field, const char* name,
                                             const QString& caption) {
  QCheckBox* box = Check(parent, name, caption);
  // The box is kept in RuleChecks under its field; the workspace page reaches two of them this way
  // to set their tips.
  RuleChecks[field] = box;
  return box;
}

void AmbrellisConfiguration::BuildRuleOptions() {
  auto* options = new QFormLayout(FrameRuleOptions);
  // Eight options and three lists: a caption beside its list unless it is too long, and the rows
  // close together, so that captions that wrap at a larger text size still find room.
  options->setRowWrapPolicy(QFormLayout::WrapLongRows);
  options->setVerticalSpacing(TwipsToPixels(30));
  const std::tuple<int, const char*, const char*> optionChecks[] = {
      {RuleAutoCreateFolders, "CheckAutoCreateFolders", "Automatically Create Folders That Do Not Exist"},
      {RuleCreatePublicFolders, "CheckCreatePublicFolders", "Create New Top-Level Folders as Public Folders"},
      {RuleMoveInto, "CheckMoveInto", "Move Documents From Other Folders"},
      {RuleProfileInheritSecurity, "CheckProfileInheritSecurity",
       "Profiles Inherit Security From Their Parent Folder"},
      {RuleAppendTrustees, "CheckAppendTrustees", "Append Template Security Trustees to Profiles"},
      {RuleEmptyFolders, "CheckCreateEmptyFolders", "Create [Empty] Folders (no matching metadata)"},
      {RuleRetroactive, "CheckRuleRetroactive", "Add existing documents into new or empty folders"},
      {RuleMoveOk, "CheckRuleMoveOK", "Allow these items to be moved"},
  };
  // Each option becomes a full-width row and is stored under its field.
  for (const auto& [field, name, caption] : optionChecks)
    options->addRow(RuleCheck(FrameRuleOptions, field, name, QLatin1String(caption)));
  ComboAuthorSource = Combo(FrameRuleOptions, "ComboAuthorSource");
  options->addRow(QStringLiteral("Profile's Author Source:"), ComboAuthorSource);
  ComboDocTypeSource = Combo(FrameRuleOptions, "ComboDocTypeSource");
  options->addRow(QStringLiteral("Profile's DocType Source:"), ComboDocTypeSource);
  ComboRuleMasterLibrary = Combo(FrameRuleOptions, "ComboRuleMasterLibrary");
  options->addRow(QStringLiteral("Rule Folder Library:"), ComboRuleMasterLibrary);
}

void AmbrellisConfiguration::BuildRuleWorkspace() {
  auto* workspace = new QFormLayout(FrameRuleWorkspace);
  // The author and typist level combos are checked against the template levels on each change, as
  // the email level is.
  ComboWorkspaceAuthor = Combo(FrameRuleWorkspace, "ComboWorkspaceAuthor");
  workspace->addRow(QStringLiteral("Add for Author - Level ->"), ComboWorkspaceAuthor);
  workspace->addRow(RuleCheck(FrameRuleWorkspace, RuleQuicksearchAuthor, "CheckQuickSearchAuthor",
                              QStringLiteral("QuickSearch")));
  ComboWorkspaceTypist = Combo(FrameRuleWorkspace, "ComboWorkspaceTypist");
  workspace->addRow(QStringLiteral("Add for Typist  - Level ->"), ComboWorkspaceTypist);
  workspace->addRow(RuleCheck(FrameRuleWorkspace, RuleQuicksearchTypist, "CheckQuickSearchTypist",
                              QStringLiteral("QuickSearch")));
  TextRuleWorkspaceName = Text(FrameRuleWorkspace, "TextRuleWorkspaceName");
  LimitTyping(TextRuleWorkspaceName, 255);
  workspace->addRow(QStringLiteral("Workspace Name for this rule:"), TextRuleWorkspaceName);
  auto* group = new QHBoxLayout;
  TextWorkspaceGroup = Named(new QLabel(FrameRuleWorkspace), "TextWorkspaceGroup");
  // A boxed label, not an edit box: the group shown here cannot be typed in.
  TextWorkspaceGroup->setFrameShape(QFrame::Box);
  ButtonLookup = Button(FrameRuleWorkspace, "ButtonLookup", QStringLiteral(".."),
                        QStringLiteral("Press to display the Groups lookup form"));
  group->addWidget(TextWorkspaceGroup, 1);
  group->addWidget(ButtonLookup);
  workspace->addRow(QStringLiteral("Associated Group:"), group);
  ComboQuickSearchFilter = Combo(FrameRuleWorkspace, "ComboQuickSearchFilter");
  workspace->addRow(QStringLiteral("Filter Quicksearches On:"), ComboQuickSearchFilter);
  // The date range passes through DayCountText when it loses the focus, as the autobuilder's
  // document age does.
  TextRuleQuickSearchDateRange = Text(FrameRuleWorkspace, "TextRuleQuickSearchDateRange");
  LimitTyping(TextRuleQuickSearchDateRange, 255);
  workspace->addRow(QStringLiteral("QS/WS Date Range:"), TextRuleQuickSearchDateRange);
  workspace->addRow(RuleCheck(FrameRuleWorkspace, RuleAddPgLinks, "CheckAddPGLinks",
                              QStringLiteral("Add entries on People/Group links")));
  // The tip is set after RuleCheck has stored the box, through its field.
  RuleChecks[RuleAddPgLinks]->setToolTip(QStringLiteral(
      "Check for metadata links to People and Groups and add workspace items for those llinked "
      "users and groups"));
  workspace->addRow(RuleCheck(FrameRuleWorkspace, RuleAddRemoteItems, "CheckAddRemoteItems",
                              QStringLiteral("Add entries on remote folders")));
  workspace->addRow(RuleCheck(FrameRuleWorkspace, RuleAddLocalItems, "CheckAddLocalItems",
                              QStringLiteral("Add entries on local folders")));
  workspace->addRow(RuleCheck(FrameRuleWorkspace, RuleAddLastEditedBy, "CheckAddLastEditedBy",
                              QStringLiteral("Add entries on Last_Edited_by")));
  RuleChecks[RuleAddLastEditedBy]->setToolTip(
      QStringLiteral("Add workspace items for the Last Edited By User"));
}

void AmbrellisConfiguration::BuildRuleAutobuilder() {
  auto* autobuilder = new QFormLayout(FrameRuleAutobuilder);
  // Each caption stands above its field, as on the definition page.
  autobuilder->setRowWrapPolicy(QFormLayout::WrapAllRows);
  TextWorkspaceDocAge = Text(FrameRuleAutobuilder, "TextWorkspaceDocAge");
  autobuilder->addRow(QStringLiteral("Document Age for WorkSpace:"), TextWorkspaceDocAge);
  ComboAutoFolder = Combo(FrameRuleAutobuilder, "ComboAutoFolder");
  autobuilder->addRow(QStringLiteral("Highest Folder Level to Create:"), ComboAutoFolder);
  autobuilder->addRow(RuleCheck(FrameRuleAutobuilder, RuleOverrideRuleParameters,
                                "CheckOverrideRuleParameters", QStringLiteral("&Override Rule Parameters:")));
  // The autobuilder box is a full-width row below the override check.
  TextAutobuilder = Box(FrameRuleAutobuilder, "TextAutobuilder");
  autobuilder->addRow(TextAutobuilder);
}

// The "Show Columns" button stands at the foot of the parameters and templates pages, within them.
void AmbrellisConfiguration::BuildShowColumns() {
  FrameShowColumns = Frame(FrameRuleMain, "FrameShowColumns");
  // Inside the page's foot (the page lies at 90, 900 and is 6600 high), clear of its edges.
  FrameShowColumns->setGeometry(Twips(180, 7500 - 90 - 480, 1800, 480));
  Button_Columns = Button(FrameShowColumns, "Button_Columns", QStringLiteral("Show Columns"),
                          QStringLiteral("Show the list of available columns"));
  auto* columnsButton = new QVBoxLayout(FrameShowColumns);
  // No margins: the button fills its frame.
  columnsButton->setContentsMargins(0, 0, 0, 0);
  columnsButton->addWidget(Button_Columns);
  // Raised above its siblings, the description frame and the autobuilder page, so the button is
  // drawn over the pages it stands within.
  FrameShowColumns->raise();
}

void AmbrellisConfiguration::BuildLibrariesPage() {
  // In a caption "&&" shows a single "&" rather than marking a mnemonic.
  FrameTVRules = Frame(FrameLibraries, "FrameTVRules",
                       QStringLiteral("Apply rules && settings to the following libraries:"));
  // The tree frame takes the same 60, 120 place as the general fields, beside the libraries help
  // frame.
  FrameTVRules->setGeometry(Twips(60, 120, 4560, 7500));
  TVRules = Named(new QTreeWidget(FrameTVRules), "TVRules");
  // F11 flips the marks of child nodes and F12 those of top-level nodes.
  TVRules->setHeaderHidden(true);
  TVRules->setToolTip(QStringLiteral(
      "Enable/Disable a library, or dbl-click on a library name to display rules to enable/disable."));
  (new QVBoxLayout(FrameTVRules))->addWidget(TVRules);
  // The selection menu, like the template menu, is parented to the window, and its entries are
  // named.
  MNSelMain = Named(new QMenu(QStringLiteral("Select"), this), "MNSelMain");
  MNSelectAll = MNSelMain->addAction(QStringLiteral("Select All"));
  MNSelectAll->setObjectName(QStringLiteral("MNSelectAll"));
  MNDeselectAll = MNSelMain->addAction(QStringLiteral("De-Select All"));
  MNDeselectAll->setObjectName(QStringLiteral("MNDeselectAll"));
}

}  // namespace amb
