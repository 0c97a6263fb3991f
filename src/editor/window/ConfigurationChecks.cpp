// The rules editor's field checks, the test message, the function keys and the help panels.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTreeWidget>

#include "common/FileViewer.h"
#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/rules/RuleRecord.h"
#include "editor/FieldHelpTexts.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/FormHelpText.h"
#include "widgets/StoredTextBox.h"

namespace amb {

// Each level combo is checked whenever its index changes, whether the user or the code changed it.
// The three boxes whose leaving is checked send their events through this window's event filter.
void AmbrellisConfiguration::WireCheckHandlers() {
  connect(ComboEmailLevel, &QComboBox::currentIndexChanged, this, [this] { ComboEmailLevel_Click(); });
  connect(ComboWorkspaceAuthor, &QComboBox::currentIndexChanged, this,
          [this] { ComboWorkspaceAuthor_Click(); });
  connect(ComboWorkspaceTypist, &QComboBox::currentIndexChanged, this,
          [this] { ComboWorkspaceTypist_Click(); });
  for (QWidget* box :
       {static_cast<QWidget*>(ComboPeopleWSColumn), static_cast<QWidget*>(TextRuleQuickSearchDateRange),
        static_cast<QWidget*>(TextWorkspaceDocAge)})
    box->installEventFilter(this);
  connect(ButtonTest, &QPushButton::clicked, this, [this] { ButtonTest_Click(); });
  // Window shortcuts fire wherever the focus lies within this window; each lambda carries its own
  // key, so one handler serves all four.
  for (const int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F11, Qt::Key_F12}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, key] { Form_KeyDown(key); });
  }
  // Every control with a help text explains itself when it gets the focus.
  for (QWidget* control : findChildren<QWidget*>())
    if (!control->objectName().isEmpty() && FieldHelpText(control->objectName(), {}))
      control->installEventFilter(this);
}

// --- Level choices ----------------------------------------------------------------------------------

void AmbrellisConfiguration::CheckLevelChoice(QComboBox* combo, LevelField field) {
  const int chosen = combo->currentIndex();
  // An index of -1 means the combo shows nothing, as while its list is empty or cleared, so there
  // is no level to check.
  if (chosen < 0) return;
  // CheckTemplateLevel is told how many template levels there are and returns the level to keep.
  // When that differs, setting it fires currentIndexChanged again, so the check runs once more on
  // the kept level.
  const int kept = CheckTemplateLevel(state_, field, chosen, static_cast<int>(TemplateLevels().size()));
  if (kept != chosen) combo->setCurrentIndex(kept);
}

void AmbrellisConfiguration::ComboEmailLevel_Click() {
  CheckLevelChoice(ComboEmailLevel, LevelField::EmailLevel);
}

void AmbrellisConfiguration::ComboWorkspaceAuthor_Click() {
  CheckLevelChoice(ComboWorkspaceAuthor, LevelField::WorkspaceAuthor);
}

void AmbrellisConfiguration::ComboWorkspaceTypist_Click() {
  CheckLevelChoice(ComboWorkspaceTypist, LevelField::WorkspaceTypist);
}

// --- Leaving fields ---------------------------------------------------------------------------------

void AmbrellisConfiguration::ComboPeopleWSColumn_LostFocus() {
  // Choosing the none entry empties the value box and disables it; any other column enables it
  // again, keeping what it holds.
  const bool none = ComboPeopleWSColumn->currentText() == kNoneChoice;
  if (none) TextPeopleWSValue->clear();
  TextPeopleWSValue->setEnabled(!none);
}

void AmbrellisConfiguration::TextRuleQuickSearchDateRange_LostFocus() {
  // The date range hands DayCountText "90" where the document age below hands it an empty string.
  TextRuleQuickSearchDateRange->setText(
      DayCountText(TextRuleQuickSearchDateRange->text(), QStringLiteral("90")));
}

void AmbrellisConfiguration::TextWorkspaceDocAge_LostFocus() {
  TextWorkspaceDocAge->setText(DayCountText(TextWorkspaceDocAge->text(), QString()));
}

// --- Test message -----------------------------------------------------------------------------------

void AmbrellisConfiguration::ButtonTest_Click() {
  // SendTestMessage reaches the window only through these callbacks: the status label, the server
  // box's focus and the wait cursor.
  TestMessageView view;
  view.StatusText = [this] { return LabelStatus->text(); };
  view.SetStatus = [this](const QString& text) { LabelStatus->setText(text); };
  view.FocusServer = [this] { TextEMailServer->setFocus(); };
  // Qt keeps override cursors as a stack, so each Busy(true) needs its Busy(false) or the wait
  // cursor stays.
  view.Busy = [](bool busy) {
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  };
  SendTestMessage(state_, StoredTextOf(TextEMailServer), view);
}

// --- Keys -------------------------------------------------------------------------------------------

void AmbrellisConfiguration::Form_KeyDown(int key) {
  switch (key) {
    case Qt::Key_F1:
      // The help window is built and loaded once; F1 again shows and raises the same window rather
      // than making a second one.
      if (!help_) {
        auto* help = new FormHelpText(state_);
        help->Form_Load();
        help_ = help;
      }
      help_->show();
      help_->raise();
      break;
    case Qt::Key_F2:
      ViewTodaysLog(state_);
      break;
    case Qt::Key_F11:
    case Qt::Key_F12:
      // F11 and F12 act only on the third tab, the libraries tree: F11 flips the marks of child
      // nodes, F12 those of top-level nodes.
      if (TabStripMain->currentIndex() == 2) InvertMarks(key == Qt::Key_F11);
      break;
    default:
      break;
  }
}

FormHelpText* AmbrellisConfiguration::HelpWindow() const {
  // Null until F1 has first made the help window.
  return static_cast<FormHelpText*>(help_.data());
}

void AmbrellisConfiguration::InvertMarks(bool rules) {
  for (QTreeWidgetItemIterator it(TVRules); *it; ++it) {
    QTreeWidgetItem* node = *it;
    // A node has a parent only below the top level. With rules true only child nodes are flipped,
    // with false only top-level ones: under F11 a checked child turns unchecked while its
    // top-level node stays as it was.
    if ((node->parent() != nullptr) != rules) continue;
    node->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

// --- Help panels ------------------------------------------------------------------------------------

void AmbrellisConfiguration::ShowFieldHelp(QObject* control) {
  FieldHelpContext context;
  // The context tells the help text builder what the window holds now, so a text can read
  // differently as these values change.
  context.UserId = ConnectedUserId(state_);
  context.PeopleColumn = ComboPeopleWSColumn->currentText();
  if (auto* widget = qobject_cast<QWidget*>(control)) context.ToolTip = widget->toolTip();
  context.SecuringTable = state_.Library.SecuringTableExists;
  context.SecurityTemplate = !TextFolderSecurity->toPlainText().isEmpty();
  const std::optional<FieldHelp> help = FieldHelpText(control->objectName(), context);
  if (!help) return;
  // The panel picks the labels: General and Rule each fill only their own, All fills all three
  // with the text, and RuleAlone puts it in the rule label and clears the other two.
  const bool all = help->Panel == HelpPanel::All;
  const bool alone = help->Panel == HelpPanel::RuleAlone;
  if (help->Panel == HelpPanel::General || all || alone)
    LabelGeneralHelp->setText(alone ? QString() : help->Text);
  if (help->Panel == HelpPanel::Rule || all || alone) LabelRuleHelp->setText(help->Text);
  if (all || alone) LabelLibrariesHelp->setText(alone ? QString() : help->Text);
  if (control == TreeFolderTemplate) LabelRuleHelp->setToolTip(QString());
  if (control == ComboVarsLookup) VarsLookupArmed = true;
}

}  // namespace amb
