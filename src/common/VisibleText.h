#pragma once
// Text written where a reader takes each line as the program's own (the log, standard error): a line
// break in a value cannot start a line of its own, and nothing invisible changes how a line reads.
#include <QString>

namespace amb {

// The text with its line breaks, other control characters, line and paragraph separators and format
// characters (a right-to-left override, a zero-width space) written as visible escapes ("\\n", "\\r",
// "\\t", "\\x1B", "\\x202E"), and its backslashes doubled, so that none reads as an escape.
QString VisibleText(const QString& text);

}  // namespace amb
