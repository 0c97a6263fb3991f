#pragma once
// Values made ready to stand inside SQL literals.
#include <QDate>
#include <QString>

namespace amb {

// The line break between the lines of a statement written over several lines (table, trigger and
// drop texts).
inline const QString kCrLf = QStringLiteral("\r\n");

// The value made safe to stand between two apostrophes: trimmed, apostrophes doubled, line breaks
// turned to blanks. Callers add the apostrophes.
QString FixSQLText(const QString& text);
// Only the apostrophes doubled, for a value whose blanks and line breaks belong to it. Callers add
// the apostrophes.
QString DoubleApostrophes(const QString& text);
// The text a name literal stores, as a stored name is compared: line breaks as blanks, trimmed
// (FixSQLText's result before its apostrophes are doubled).
QString StoredSqlText(const QString& text);
// FixSQLText's form between the two apostrophes: a whole text literal.
QString QuotedSqlText(const QString& text);

// A name made to match itself literally inside a SQL Server LIKE pattern: "[" becomes "[[]".
// Callers apply it before FixSQLText.
QString EscapeLikeText(const QString& text);

// A text made to match itself literally inside a LIKE pattern on the library's engine: SQL Server
// reads "[", "%" and "_" in brackets, Oracle after the escape character that LikeEscapeClause
// declares. Callers apply it before FixSQLText and add LikeEscapeClause after the pattern's literal.
QString EscapeLikeLiteral(const QString& text, int engine);
// " ESCAPE '\'" on Oracle, empty on the other engines.
QString LikeEscapeClause(int engine);

// Midnight of `day` as a literal of the engine: TO_DATE('DD-Mon-YYYY', 'DD-MON-RRRR') on Oracle
// (English month names whatever the machine's locale, as the server reads them), 'YYYY-MM-DD'
// elsewhere.
QString DayLiteral(const QDate& day, int engine);

}  // namespace amb
