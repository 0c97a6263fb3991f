#pragma once
// The text changes the SQL runner makes before a statement reaches the library: the engine's
// dialect, the schema owner, the parallelism hint, and the cleaning of the error texts that come
// back. Every change acts on the statement's code only: string literals, quoted names and comments
// ("/* ... */", "-- ..." to the line's end) reach the engine as they were written, so a value that
// happens to hold a rewritten text is stored as written.
#include <QString>

namespace amb {

// What the preparation of a statement needs to know about the connected library.
struct StatementTarget {
  int Engine = 0;
  QString DatabaseVersion;
  QString CompatibilityLevel;
  QString Owner;
};

// The statement as the library's engine receives it: RepairClosingQuote, RewriteForEngine,
// FillOwnerPlaceholders and AddParallelismHint, in this order.
QString PrepareStatement(const QString& text, const StatementTarget& target);
// The same, written into `buffer` where the text changes, and `text` itself where it does not. A
// buffer kept from one statement to the next takes no new memory for a statement that fits it.
const QString& PrepareStatement(const QString& text, const StatementTarget& target, QString& buffer);

// The engine's dialect: on Oracle (2, 5) "<>", GETUTCDATE() and the empty-text forms; elsewhere
// the CAST and TRY_CAST forms and SYSDATE. The only literal a rewrite changes is the empty one,
// which Oracle reads as NULL; any other literal, one apostrophe ("") among them, is a value.
QString RewriteForEngine(const QString& text, int engine, const QString& databaseVersion,
                         const QString& compatibilityLevel);

// "[OWNER]" (any case) becomes the owner, or "dbo" before ".WG_"; then "{OWNER}" (any case) becomes
// the literal "[OWNER]". A statement that needs the owner inside a literal writes the owner there
// itself.
QString FillOwnerPlaceholders(const QString& text, const QString& owner);

// " OPTION (MAXDOP 1)" at the end of a plain SELECT, on every known engine but Oracle; on a line of
// its own after a closing line comment.
QString AddParallelismHint(const QString& text, int engine);

// A text that ends in "= '" or "='", where that apostrophe opens a literal, gets its closing one.
QString RepairClosingQuote(const QString& text);

// The error text without its leading bracketed source tags ("[A][B] message" gives "message");
// the scan stops at a "]" that an apostrophe precedes.
QString CleanSqlErrorText(const QString& text);

}  // namespace amb
