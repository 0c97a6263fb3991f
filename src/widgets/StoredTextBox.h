#pragma once
// Boxes that show a stored text: a character the box cannot show as it stands is shown as a mark
// (common/BoxMarks.h), and while the box still shows what it was given, what it gives back is the
// stored text itself, character for character; once the user changes it, the box's text with its
// marks read back as their characters.
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace amb {

// A line that LimitTyping made takes the shown text whole, however long it is.
void ShowStoredText(QLineEdit* box, const QString& text);
void ShowStoredText(QPlainTextEdit* box, const QString& text);
void ShowStoredText(QLabel* box, const QString& text);

QString StoredTextOf(const QLineEdit* box);
QString StoredTextOf(const QPlainTextEdit* box);
QString StoredTextOf(const QLabel* box);

// The box still shows the stored text it was given, unchanged.
bool ShowsItsStoredText(const QPlainTextEdit* box);

}  // namespace amb
