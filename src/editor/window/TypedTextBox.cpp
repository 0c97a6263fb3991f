// A text box of several lines that holds what is typed or pasted into it to its length.
#include "editor/window/TypedTextBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <algorithm>

#include "platform/dm/EngineText.h"

namespace amb {

TypedTextBox::TypedTextBox(int typedLimit, QWidget* parent)
    : QPlainTextEdit(parent), typedLimit_(typedLimit) {}

qsizetype TypedTextBox::Room(qsizetype wanted) const {
  const QTextCursor cursor = textCursor();
  const qsizetype length = document()->characterCount() - 1;  // without the closing paragraph mark
  const qsizetype kept = length - (cursor.selectionEnd() - cursor.selectionStart());
  const qsizetype allowed = std::max<qsizetype>(typedLimit_, length);
  return std::clamp<qsizetype>(allowed - kept, 0, wanted);
}

// The box counts its length as a text box does, in UTF-16 units: what fits is cut on whole
// characters, so that half of a pair or a character without its marks is never kept.
QString TypedTextBox::Fitting(const QString& text) const {
  return dm::LeftInColumn(text, static_cast<int>(Room(text.size())), dm::ColumnUnits::Utf16);
}

void TypedTextBox::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool adds = !typed.isEmpty() && (typed.front().isPrint() || typed.front() == u'\r' ||
                                         typed.front() == u'\n' || typed.front() == u'\t');
  if (adds && Room(typed.size()) < typed.size()) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TypedTextBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString committed = event->commitString();
  if (!committed.isEmpty()) {
    const QString fitting = Fitting(committed);
    if (fitting.size() < committed.size())
      event->setCommitString(fitting, event->replacementStart(), event->replacementLength());
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void TypedTextBox::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
  const QString text = source->text();
  const QString fitting = Fitting(text);
  if (fitting.size() == text.size()) return QPlainTextEdit::insertFromMimeData(source);
  QMimeData held;
  held.setText(fitting);
  QPlainTextEdit::insertFromMimeData(&held);
}

}  // namespace amb
