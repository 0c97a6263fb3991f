#pragma once
// A text box of several lines whose typing stops at a number of characters, as a design's maximum
// length does: what the user types or pastes is held to it, a text the window is given to show is not.
#include <QPlainTextEdit>

namespace amb {

class TypedTextBox : public QPlainTextEdit {
 public:
  TypedTextBox(int typedLimit, QWidget* parent);

  int TypedLimit() const { return typedLimit_; }
  // Puts `text` in place of the selection as typing does, held to the limit.
  void Type(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Replaces [start, end) by `added` when the whole text would pass the limit, as far as whole
  // characters fit, and leaves everything as it was when none does; false, and nothing done, when
  // all of it fits. A text at or over the limit may still be shortened, never lengthened.
  bool ReplaceWithin(qsizetype start, qsizetype end, const QString& added);
  bool ReplaceSelectionWithin(const QString& added);

  int typedLimit_;
};

}  // namespace amb
