#pragma once
// The template level window: one level of the folder template as free text, with its parse
// characters, for a level too long for the tree. It works on the editor's chain of levels and the
// level selected in the tree.
#include <QDialog>

#include "editor/TemplateChain.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace amb {

struct SharedState;
class TypedTextBox;

class DMTemplateText : public QDialog {
  Q_OBJECT
 public:
  // `level` is the selected level (0 for none).
  DMTemplateText(SharedState& state, TemplateChain& levels, int level, QWidget* parent = nullptr);

  // Fills the window; false when there is no level to edit and the window has closed.
  bool Form_Load();
  void ButtonOK_Click();
  void ButtonCancel_Click();
  // Loads the window and shows it modally; true when the level was changed.
  bool Open();
  bool Saved() const { return saved_; }

  QGroupBox* FrameTemplateText;
  TypedTextBox* TextTemplateText;
  QGroupBox* FrameRuleParseCharacters;
  QLabel* LabelRuleParseCharacters;
  QLineEdit* TextRuleParseCharacters;
  QGroupBox* FrameButtons;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();

  SharedState& state_;
  TemplateChain& levels_;
  int level_;
  bool saved_ = false;
};

}  // namespace amb
