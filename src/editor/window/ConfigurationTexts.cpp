// The criteria, security and e-mail template boxes of the rules editor: token drops, the people,
// groups and variables lists, the rights prompt, the workspace group and the boxes' checks.
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "common/BoxMarks.h"
#include "editor/RuleTextCommands.h"
#include "editor/RuleTexts.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/DragTokens.h"
#include "widgets/StoredTextBox.h"

namespace amb {

namespace {

// Focus lost to a window switch or to a popup opening does not count as the user leaving the box;
// any other reason does. Callers use it only on FocusOut events.
bool ByUser(QEvent* event) {
  const auto reason = static_cast<QFocusEvent*>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

// Drops arrive at the three boxes' viewports, while key and focus events arrive at the boxes and
// the variables combo. All of them go through the one filter, TextBoxEvent.
void AmbrellisConfiguration::WireTextHandlers() {
  for (QWidget* target :
       {TextFolderRule->viewport(), TextFolderSecurity->viewport(), TextEmailTemplate->viewport()}) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
  }
  TextFolderRule->installEventFilter(this);
  TextEmailTemplate->installEventFilter(this);
  ComboVarsLookup->installEventFilter(this);
  connect(ButtonPeopleLookup, &QPushButton::clicked, this, [this] { ButtonPeopleLookup_Click(); });
  connect(ButtonGroupsLookup, &QPushButton::clicked, this, [this] { ButtonGroupsLookup_Click(); });
  connect(ButtonLookup, &QPushButton::clicked, this, [this] { ButtonLookup_Click(); });
  connect(ButtonVarsLookup, &QPushButton::clicked, this, [this] { ButtonVarsLookup_Click(); });
  connect(ComboVarsLookup, &QComboBox::activated, this, [this] { ComboVarsLookup_Click(); });
}

// Uses lookup_ when it is set. Otherwise a TrelLookupHandOff is built on first need and reused
// afterwards.
LookupHandOff* AmbrellisConfiguration::Lookup() {
  if (lookup_) return lookup_;
  if (!ownLookup_) ownLookup_ = std::make_unique<TrelLookupHandOff>(state_, this);
  return ownLookup_.get();
}

// --- Drops --------------------------------------------------------------------------------------------

void AmbrellisConfiguration::TextFolderRule_DragDrop() {
  // The token is copied and DragValue cleared before the command runs, so a refused drop leaves no
  // stale token. The criteria box takes focus with its cursor at the end only when the drop
  // changed its text.
  const QString token = DragValue;
  DragValue.clear();
  const std::optional<QString> text = DropOnCriteria(state_, TextFolderRule->toPlainText(), token);
  if (!text) return;
  TextFolderRule->setPlainText(*text);
  TextFolderRule->setFocus();
  TextFolderRule->moveCursor(QTextCursor::End);
}

void AmbrellisConfiguration::TextFolderSecurity_DragDrop() {
  const QString token = DragValue;
  DragValue.clear();
  if (const std::optional<QString> text = DropOnSecurity(state_, TextFolderSecurity->toPlainText(), token))
    TextFolderSecurity->setPlainText(*text);
}

void AmbrellisConfiguration::TextEmailTemplate_DragDrop() {
  const QString token = DragValue;
  DragValue.clear();
  if (const std::optional<QString> text = DropOnEmail(state_, TextEmailTemplate->toPlainText(), token))
    TextEmailTemplate->setPlainText(*text);
}

// The three boxes accept only drags that carry kColumnDragFormat; other drags are left to the box.
// Mouse presses and focus losses are observed and passed on, so the method returns true only for
// handled drags and drops and for Escape in the variables combo.
bool AmbrellisConfiguration::TextBoxEvent(QObject* watched, QEvent* event) {
  const bool criteria = watched == TextFolderRule->viewport();
  const bool security = watched == TextFolderSecurity->viewport();
  const bool email = watched == TextEmailTemplate->viewport();
  if (criteria || security || email) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData()->hasFormat(kColumnDragFormat)) return false;
      drag->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasFormat(kColumnDragFormat)) return false;
      if (criteria) TextFolderRule_DragDrop();
      if (security) TextFolderSecurity_DragDrop();
      if (email) TextEmailTemplate_DragDrop();
      drop->acceptProposedAction();
      return true;
    }
  }
  // Every button press is passed along, but the handler acts only on the left button.
  if (security && event->type() == QEvent::MouseButtonPress)
    TextFolderSecurity_MouseDown(static_cast<QMouseEvent*>(event)->button());
  if (event->type() == QEvent::FocusOut && ByUser(event)) {
    // Boxes that warn wait until the focus has settled, so that the warning does not fight the move.
    if (watched == TextFolderRule) QTimer::singleShot(0, this, [this] { TextFolderRule_LostFocus(); });
    if (watched == TextEmailTemplate) TextEmailTemplate_LostFocus();
  }
  if (watched == ComboVarsLookup && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    ComboVarsLookup_KeyDown(Qt::Key_Escape);
    return true;
  }
  // The combo hides when focus leaves it, except when its own popup list takes the focus while the
  // list is open.
  if (watched == ComboVarsLookup && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    ComboVarsLookup->hide();
  return false;
}

// --- Box checks -----------------------------------------------------------------------------------

void AmbrellisConfiguration::TextFolderRule_LostFocus() {
  // When WarnParenthesis returns true, focus goes back to the criteria box so the user can correct
  // the text.
  if (WarnParenthesis(state_, TextFolderRule->toPlainText())) TextFolderRule->setFocus();
}

void AmbrellisConfiguration::TextEmailTemplate_LostFocus() {
  // What the user typed is cleaned; a stored template that was only looked at stays as it is.
  if (TextEmailTemplate->toPlainText().isEmpty() || ShowsItsStoredText(TextEmailTemplate)) return;
  // The stored text, not the marked text shown in the box, is cleaned and then marked again for
  // display.
  TextEmailTemplate->setPlainText(MarkedForBox(CleanEmailTemplate(StoredTextOf(TextEmailTemplate))));
}

// --- Security template ------------------------------------------------------------------------------

void AmbrellisConfiguration::TextFolderSecurity_MouseDown(Qt::MouseButton button) {
  // Only a left click opens the rights prompt, and the box changes only when the prompt returns a
  // text.
  if (button != Qt::LeftButton) return;
  if (const std::optional<QString> text = AskRights(state_, TextFolderSecurity->toPlainText()))
    TextFolderSecurity->setPlainText(*text);
}

// The status text is saved and restored around the lookup, and the lookup's result replaces the
// security box's text.
void AmbrellisConfiguration::AppendLookupTrustees(const QString& table) {
  const QString status = LabelStatus->text();
  LabelStatus->setText(QStringLiteral("Displaying ") + table + QStringLiteral(" lookup"));
  TextFolderSecurity->setPlainText(SecurityWithLookup(Lookup(), TextFolderSecurity->toPlainText(), table));
  LabelStatus->setText(status);
}

void AmbrellisConfiguration::ButtonPeopleLookup_Click() {
  AppendLookupTrustees(QStringLiteral("PEOPLE"));
}

void AmbrellisConfiguration::ButtonGroupsLookup_Click() {
  AppendLookupTrustees(QStringLiteral("GROUPS"));
}

void AmbrellisConfiguration::ButtonLookup_Click() {
  TextWorkspaceGroup->setText(ChooseWorkspaceGroup(state_, Lookup(), TextWorkspaceGroup->text()));
}

// Selects the first variable and runs the click handler before showing the combo. So while
// VarsLookupArmed is set, the first variable is inserted at once, and the combo stays open for
// another pick.
void AmbrellisConfiguration::ButtonVarsLookup_Click() {
  ComboVarsLookup->setCurrentIndex(0);
  ComboVarsLookup_Click();
  ComboVarsLookup->show();
  ComboVarsLookup->setFocus();
}

// Acts only while armed, and a successful insertion disarms it, so later picks only hide the
// combo. Whenever it acts, the combo hides and focus returns to the security box, even if nothing
// was inserted.
void AmbrellisConfiguration::ComboVarsLookup_Click() {
  if (!VarsLookupArmed) return;
  if (const std::optional<QString> text =
          SecurityWithVariable(TextFolderSecurity->toPlainText(), ComboVarsLookup->currentText())) {
    TextFolderSecurity->setPlainText(*text);
    VarsLookupArmed = false;
  }
  ComboVarsLookup->hide();
  TextFolderSecurity->setFocus();
}

// Escape disarms the lookup without inserting anything.
void AmbrellisConfiguration::ComboVarsLookup_KeyDown(int key) {
  if (key != Qt::Key_Escape) return;
  VarsLookupArmed = false;
  ComboVarsLookup->hide();
  TextFolderSecurity->setFocus();
}

}  // namespace amb
