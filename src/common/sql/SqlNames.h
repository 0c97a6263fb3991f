#pragma once
// Checks on what the program puts into SQL besides literals: names of tables and columns taken from
// rules, settings and the data dictionary, and keys that must be whole numbers.
#include <QString>

namespace amb {

// A plain table or column name: a letter or "_" followed by letters, digits and "_".
bool IsPlainName(const QString& name);

// A whole number as a key is written: an optional "-" and 1 to 18 digits, nothing else.
bool IsWholeNumber(const QString& text);

// A document's value where an administrator's statement names it: bare when it is a number, else
// a quoted literal; inside apostrophes the caller puts FixSQLText's form instead.
QString ValueForStatement(const QString& value);

}  // namespace amb
