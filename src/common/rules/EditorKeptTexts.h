#pragma once
// Which texts of a rules row the rules editor shows and stores as they stand: the rows it writes on
// every save are its general settings and its rules' text fields, and its boxes and its save turn
// some characters into others. A row it would change is not to come in, so that a later save of a
// rule nobody edited never changes what that rule compares.
#include <QString>

#include "common/library/SettingsRowValues.h"

namespace amb {

// What in `row` the editor could not keep, as a phrase ("its CHAR_VAL holds a line break (U+000D)");
// empty when it keeps the row as it stands, or does not write such a row.
QString TextTheEditorWouldChange(const SettingsRowValues& row);

}  // namespace amb
