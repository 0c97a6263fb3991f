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

}  // namespace amb
