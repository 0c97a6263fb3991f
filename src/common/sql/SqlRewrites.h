#pragma once
// The text changes the SQL runner makes before a statement reaches the library: the engine's
// dialect, the schema owner, the parallelism hint, and the cleaning of the error texts that come
// back.
#include <QString>

namespace amb {

// The engine's dialect: on Oracle (2, 5) "<>", GETUTCDATE() and the empty-text forms; elsewhere
// the CAST and TRY_CAST forms and SYSDATE. Keywords are rewritten only outside string literals and
// quoted names, so a value that happens to hold one is stored as written.
QString RewriteForEngine(const QString& text, int engine, const QString& databaseVersion,
                         const QString& compatibilityLevel);

// "[OWNER]" (any case) outside string literals and quoted names becomes the owner, or "dbo" before
// ".WG_"; then "{OWNER}" (any case) becomes the literal "[OWNER]". A statement that needs the owner
// inside a literal writes the owner there itself.
QString FillOwnerPlaceholders(const QString& text, const QString& owner);

// " OPTION (MAXDOP 1)" at the end of a plain SELECT, on every known engine but Oracle.
QString AddParallelismHint(const QString& text, int engine);

// A text that ends in "= '" or "='" gets its closing apostrophe.
QString RepairClosingQuote(const QString& text);

// The error text without its leading bracketed source tags ("[A][B] message" gives "message");
// the scan stops at a "]" that an apostrophe precedes.
QString CleanSqlErrorText(const QString& text);

// Oracle's engine codes.
inline bool IsOracleEngine(int engine) {
  return engine == 2 || engine == 5;
}

}  // namespace amb
