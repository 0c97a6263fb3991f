#pragma once
// The token a '%' opens in a template item or a criteria value, with its closing '%' put in where
// a blank ends the token first.
#include <QString>

namespace amb {

struct PercentToken {
  QString Token;  // up to the closing '%', or to the end when none follows
  QString After;  // what follows the closing '%'; empty when there is none
  bool ClosingAdded = false;
};

// The token the '%' at `open` starts. A blank before the next '%' ends the token: a closing '%'
// is inserted in `text` at the blank, and ClosingAdded tells so.
PercentToken TakePercentToken(QString& text, int open);

// A "%LEFT<n>%" or "%RIGHT<n>%" that opens `tail` (blanks before it allowed) applied to `value`: its
// first or last n characters, trimmed, when n is above 0 and the value is not empty. `tail` becomes
// the trimmed tail without the modifier; without a closing '%' the modifier's digits and what follows
// stay in it. False, with both unchanged, when the tail opens with no modifier.
bool ApplyLengthModifier(QString& value, QString& tail);

}  // namespace amb
