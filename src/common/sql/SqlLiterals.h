#pragma once
// Values made ready to stand inside SQL literals.
#include <QString>

namespace amb {

// The value made safe to stand between two apostrophes: trimmed, apostrophes doubled, line breaks
// turned to blanks. Callers add the apostrophes.
QString FixSQLText(const QString& text);

// A name made to match itself literally inside a SQL Server LIKE pattern: "[" becomes "[[]".
// Callers apply it before FixSQLText.
QString EscapeLikeText(const QString& text);

}  // namespace amb
