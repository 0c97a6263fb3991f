// A text box of several lines that holds what is typed or pasted into it to its length.
#include "widgets/TypedTextBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <algorithm>

#include "widgets/WholeTyping.h"

namespace amb {

TypedTextBox::TypedTextBox(int typedLimit, QWidget* parent)
    : QPlainTextEdit(parent), typedLimit_(typedLimit) {}

// The box counts its length as a text box does, in UTF-16 units. What a change adds beyond the
// limit is cut where a reader's character ends, and what was there before stays as it was: a mark
// or a flag's second half that does not fit is refused, never taking the parts typed before along.
bool TypedTextBox::ReplaceWithin(qsizetype start, qsizetype end, const QString& added) {
  const QString text = document()->toRawText();
  start = std::clamp<qsizetype>(start, 0, text.size());
  end = std::clamp<qsizetype>(end, start, text.size());
  const qsizetype allowed = std::max<qsizetype>(typedLimit_, text.size());
  const qsizetype after = text.size() - end;
  const qsizetype kept = WholeTypedLength(text.left(start), added, allowed - start - after);
  if (kept == added.size()) return false;
  if (kept == 0) return true;
  QTextCursor cursor = textCursor();
  cursor.setPosition(static_cast<int>(start));
  cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
  cursor.insertText(added.left(kept));
  setTextCursor(cursor);
  return true;
}

bool TypedTextBox::ReplaceSelectionWithin(const QString& added) {
  const QTextCursor cursor = textCursor();
  return ReplaceWithin(cursor.selectionStart(), cursor.selectionEnd(), added);
}

// A key adds its text as the box's own handling would take it: a printable character, a pair, a
// joiner or another format character, a tab or a line break; not a shortcut's control character.
void TypedTextBox::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const Qt::KeyboardModifiers shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  const bool adds = !typed.isEmpty() && shortcut != Qt::ControlModifier &&
                    (typed.front().category() != QChar::Other_Control || typed.front() == u'\r' ||
                     typed.front() == u'\n' || typed.front() == u'\t');
  if (adds && ReplaceSelectionWithin(typed)) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// A commit replaces the selection, or else the range the input method names around the cursor.
void TypedTextBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString committed = event->commitString();
  if (!committed.isEmpty()) {
    const QTextCursor cursor = textCursor();
    qsizetype start = cursor.selectionStart();
    qsizetype end = cursor.selectionEnd();
    if (!cursor.hasSelection() && event->replacementLength() > 0) {
      start = cursor.position() + event->replacementStart();
      end = start + event->replacementLength();
    }
    if (ReplaceWithin(start, end, committed)) event->setCommitString(QString());
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void TypedTextBox::Type(const QString& text) {
  if (!ReplaceSelectionWithin(text)) insertPlainText(text);
}

void TypedTextBox::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText() && ReplaceSelectionWithin(source->text())) return;
  QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace amb
