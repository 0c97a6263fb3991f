#pragma once
// Lines of one row whose typing stops at a number of characters, as a design's maximum length does,
// cutting what is typed, pasted, dropped or committed on whole characters as a reader sees them.
#include <QString>

class QLineEdit;

namespace amb {

// What is added to `line` beyond `typedLimit` UTF-16 units, as a text box counts, is cut where a
// reader's character ends; what the line held before the change stays as it was.
void LimitTyping(QLineEdit* line, int typedLimit);
// The limit LimitTyping gave `line`; 0 when it has none.
int TypedLimit(const QLineEdit* line);
// Shows `text` whole in a line made by LimitTyping: the limit grows to the text's length, so that
// showing a longer stored text and leaving it changes nothing, while typing cannot add to it.
void ShowWhole(QLineEdit* line, const QString& text);

}  // namespace amb
