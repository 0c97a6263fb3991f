#pragma once
// Runs of blanks in folder names: the one rule the name clean-ups share.
#include <QString>

namespace amb {

// The name trimmed of blanks, every run of two or more blanks inside it made one blank. Only the
// blank counts: tabs and other white space stay.
QString CollapseBlanks(const QString& name);

}  // namespace amb
