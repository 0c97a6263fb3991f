/*
 * Edits the text and parse-character count of one folder template level in a fixed-size,
 * application-modal tool window. The constructor builds the controls. Open fills them through
 * Form_Load from the chain entry for the given level, runs the window modally and reports whether
 * a save went through. Save passes the typed text and count, together with the caller's chain held
 * by reference, to SaveTemplateLevel. Exit, Escape and a finished save all close through
 * ButtonCancel_Click, so the dialog's result always follows saved_.
 */
#include "editor/window/DMTemplateText.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "editor/TemplateCommands.h"
#include "editor/window/LayoutHelpers.h"
#include "widgets/ModalWindows.h"
#include "widgets/StoredTextBox.h"
#include "widgets/TextScaledForm.h"
#include "widgets/TypedTextBox.h"

namespace amb {

// Application modality blocks input to every other window, not only the parent, which may be null.
DMTemplateText::DMTemplateText(SharedState& state, TemplateChain& levels, int level, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint), state_(state), levels_(levels), level_(level) {
  setObjectName(QStringLiteral("DMTemplateText"));
  setWindowModality(Qt::ApplicationModal);
  BuildControls();
}

void DMTemplateText::BuildControls() {
  // Sizes and positions are given in twips and converted to pixels, directly or through Twips().
  setFixedSize(TwipsToPixels(7500), TwipsToPixels(4005));
  setStyleSheet(QStringLiteral("QDialog, QGroupBox { background: rgb(192, 192, 255); }"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(8.25);
  setFont(arial);
  FrameTemplateText = Named(new QGroupBox(QStringLiteral("Template Text:"), this), "FrameTemplateText");
  FrameTemplateText->setGeometry(Twips(0, 0, 7480, 2655));
  // At most 1,024 characters are typed, whatever way they come; a longer text loaded from the rule
  // stays whole.
  TextTemplateText = Named(new TypedTextBox(kMaxLevelText, FrameTemplateText), "TextTemplateText");
  // Laid out by its frame, below the frame's title whatever the text's size.
  auto* textColumn = new QVBoxLayout(FrameTemplateText);
  textColumn->setContentsMargins(TwipsToPixels(60), 0, TwipsToPixels(60), TwipsToPixels(60));
  textColumn->addWidget(TextTemplateText);
  TextTemplateText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextTemplateText->setTabChangesFocus(true);
  TextTemplateText->installEventFilter(this);
  FrameRuleParseCharacters = Named(new QGroupBox(this), "FrameRuleParseCharacters");
  FrameRuleParseCharacters->setGeometry(Twips(0, 2610, 7480, 630));
  LabelRuleParseCharacters =
      Named(new QLabel(QStringLiteral("Set the # of characters to parse when searching for folder names:"),
                       FrameRuleParseCharacters),
            "LabelRuleParseCharacters");
  // The caption takes two lines where one is too narrow for it, rather than losing its start.
  LabelRuleParseCharacters->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelRuleParseCharacters->setWordWrap(true);
  LabelRuleParseCharacters->setGeometry(Twips(60, 150, 6120, 450));
  TextRuleParseCharacters = Named(new QLineEdit(FrameRuleParseCharacters), "TextRuleParseCharacters");
  TextRuleParseCharacters->setGeometry(Twips(6240, 210, 1125, 285));
  TextRuleParseCharacters->installEventFilter(this);
  FrameButtons = Named(new QGroupBox(this), "FrameButtons");
  FrameButtons->setGeometry(Twips(0, 3120, 7480, 855));
  ButtonOK = Named(new QPushButton(QStringLiteral("&Save"), FrameButtons), "ButtonOK");
  ButtonOK->setGeometry(Twips(2280, 300, 975, 375));
  ButtonOK->setStyleSheet(QStringLiteral("background: rgb(0, 255, 0);"));
  ButtonOK->setToolTip(QStringLiteral("Save additions and changes"));
  ButtonOK->setDefault(true);
  ButtonCancel = Named(new QPushButton(QStringLiteral("E&xit"), FrameButtons), "ButtonCancel");
  ButtonCancel->setGeometry(Twips(4200, 300, 975, 375));
  ButtonCancel->setStyleSheet(QStringLiteral("background: rgb(255, 0, 0);"));
  ButtonCancel->setToolTip(
      QStringLiteral("Close this form. Any additions or changes not saved will be lost."));
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOK_Click(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancel_Click(); });
  // The window and its controls grow with the text, so that each caption keeps its room.
  new TextScaledForm(*this);
}

// For a level the chain lacks, the window closes as Rejected (saved_ is still false) and false is
// returned, so Open skips the modal run. Levels are 1-based: level 1 reads index 0. The tag is
// shown trimmed.
bool DMTemplateText::Form_Load() {
  if (!HasLevel(levels_, level_)) {
    ButtonCancel_Click();
    return false;
  }
  const TemplateLevel& level = levels_[static_cast<size_t>(level_ - 1)];
  FrameTemplateText->setTitle(QStringLiteral("Complete the template information for Level ") +
                              FormatWhole(level_));
  ShowStoredText(TextTemplateText, level.Text);
  TextRuleParseCharacters->setText(Trim(level.Tag));
  return true;
}

// Returns saved_, so the result is true only when a save went through before the window closed.
bool DMTemplateText::Open() {
  if (!Form_Load()) return false;
  RunModal(state_, *this);
  return saved_;
}

// The text is shown again after the save call, so any change the save made to it appears in the
// box. TooLong and Refused keep the window open for correction. Saved marks the window as saved
// before closing, and any other outcome closes without marking it.
void DMTemplateText::ButtonOK_Click() {
  QString text = StoredTextOf(TextTemplateText);
  const LevelSave outcome = SaveTemplateLevel(state_, levels_, level_, text, TextRuleParseCharacters->text());
  ShowStoredText(TextTemplateText, text);
  if (outcome == LevelSave::TooLong || outcome == LevelSave::Refused) return;
  if (outcome == LevelSave::Saved) {
    saved_ = true;
    if (state_.Ui) state_.Ui->PumpEvents();
  }
  ButtonCancel_Click();
}

// The result is Accepted when a save went through, Rejected otherwise.
void DMTemplateText::ButtonCancel_Click() {
  done(saved_ ? QDialog::Accepted : QDialog::Rejected);
}

bool DMTemplateText::eventFilter(QObject* watched, QEvent* event) {
  // The count box is trimmed whenever the user leaves it.
  if (watched == TextRuleParseCharacters && event->type() == QEvent::FocusOut)
    TextRuleParseCharacters->setText(Trim(TextRuleParseCharacters->text()));
  if (watched == TextTemplateText && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter saves, as the window's default button; Ctrl+Enter types a line break.
    if (enter && key->modifiers() == Qt::ControlModifier) {
      TextTemplateText->Type(QStringLiteral("\n"));
      return true;
    }
    if (enter && key->modifiers() == Qt::NoModifier) {
      ButtonOK_Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Escape closes the window through the Exit path instead of QDialog's own reject, so the result
// still follows saved_.
void DMTemplateText::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    ButtonCancel_Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace amb
