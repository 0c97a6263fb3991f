#pragma once
// Text written where a reader takes each line as the program's own (the log, standard error): a line
// break in a value cannot start a line of its own, and nothing invisible changes how a line reads; and
// whether a value shows anything at all.
#include <QString>

namespace amb {

// Whether the character stands on a line as itself: no control character, line or paragraph
// separator, format character or half of a surrogate pair.
bool ReadsAsItselfOnALine(char32_t c);

// The text with each character (a surrogate pair taken whole) that `asItStands` refuses written as
// `written` gives it. A text it refuses nothing of is given back as it is, without a copy.
QString EachCharacterShown(const QString& text, bool (*asItStands)(char32_t), QString (*written)(char32_t));

// The text with its line breaks, other control characters, line and paragraph separators and format
// characters (a right-to-left override, a zero-width space) written as visible escapes ("\\n", "\\r",
// "\\t", "\\x1B", "\\x202E"), and its backslashes doubled, so that none reads as an escape.
QString VisibleText(const QString& text);

// Whether the text holds nothing a reader sees: only white space (blanks, tabs, line breaks), control
// characters (NUL, U+0001, U+001F, U+007F ...) and format characters (a zero-width space, a direction
// mark). Such a value is no value: a folder named by it could not be told from an empty one.
bool NothingVisible(const QString& text);

}  // namespace amb
