#pragma once
// Standard error, which is all a scheduler reads of an unattended program besides its exit code.
#include <QString>

namespace amb {

// One line "ambrellis: <text>" on standard error, at once, the text as VisibleText writes it.
void WriteStandardError(const QString& text);

}  // namespace amb
