#pragma once
// The functions and the collation a library connection registers so that SQLite answers as the
// library's engine would. Dates are text "yyyy-MM-dd HH:mm:ss" (local time unless said otherwise),
// which orders by time and compares with date literals written the same way.
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/dmsim/SessionConfig.h"

struct sqlite3;

namespace amb::dmsim {

inline const char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";

// A date text read in `format` as the wall clock it is: as UTC, so that a moment in a daylight-saving
// gap of the machine's zone stays valid and formats back to the same fields.
QDateTime WallClockFromText(const QString& text, const QString& format);

struct FunctionContext {
  Engine DbEngine = Engine::SqlServer;
  QString Owner;
  QString ProductVersion;
  // The clock of the session (tests pin it); empty means the real one.
  const std::function<QDateTime()>* Clock = nullptr;

  // Oracle's session clock: the server's moved into the session's time zone.
  const std::function<QDateTime()>* SessionClock = nullptr;

  QDateTime Now() const { return Clock && *Clock ? (*Clock)() : QDateTime::currentDateTime(); }
  QDateTime SessionNow() const { return SessionClock && *SessionClock ? (*SessionClock)() : Now(); }
};

// The id the catalogue gives an object name (stable, from the upper-cased name).
int ObjectIdOf(const QString& name);

// Registers the collation DMCI, like(), upper(), lower() and the dialect functions on `db`.
// `context` must outlive the connection.
bool RegisterFunctions(sqlite3* db, FunctionContext* context);

// The arithmetic the translation puts in place of the operators (ArithmeticFunctions.cpp);
// called by RegisterFunctions.
bool RegisterArithmeticFunctions(sqlite3* db, FunctionContext* context);

// SQL Server's LIKE (case-insensitive, "[...]" classes) or Oracle's (case-sensitive).
bool MatchLike(const QString& value, const QString& pattern, QChar escape, bool sqlServer);

// The message a function raises when a subquery used as a value gives more than one row.
inline const char kSubqueryRowsMessage[] = "DMSIM: subquery returned more than one row";

}  // namespace amb::dmsim
