#pragma once
// A text box of several lines whose typing stops at a number of characters, as a design's maximum
// length does: what the user types or pastes is held to it, a text the window is given to show is not.
#include <QPlainTextEdit>

namespace amb {

class TypedTextBox : public QPlainTextEdit {
 public:
  TypedTextBox(int typedLimit, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // How many of `wanted` characters may replace the selection: a text at or over the limit may
  // still be shortened, never lengthened.
  qsizetype Room(qsizetype wanted) const;
  // The whole characters at the start of `text` that fit the room left.
  QString Fitting(const QString& text) const;

  int typedLimit_;
};

}  // namespace amb
