#pragma once
// The functions and the collation a library connection registers so that SQLite answers as the
// library's engine would. Dates are text "yyyy-MM-dd HH:mm:ss" (local time unless said otherwise),
// which orders by time and compares with date literals written the same way.
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/dmsim/ClockTexts.h"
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
  // The clock of the session (tests pin it); null or empty means the machine's.
  const std::function<QDateTime()>* Clock = nullptr;
  // How far the session's time zone lies from the server's clock, in minutes, for Oracle's session
  // clock; null is none.
  const int* SessionZoneMinutes = nullptr;
  mutable ClockTexts Texts;

  QDateTime Now() const { return Clock && *Clock ? (*Clock)() : QDateTime::currentDateTime(); }
  int SessionShiftSeconds() const { return SessionZoneMinutes ? 60 * *SessionZoneMinutes : 0; }
};

// The id the catalogue gives an object name (stable, from the upper-cased name).
int ObjectIdOf(const QString& name);

// Registers the collation DMCI, like(), upper(), lower() and the dialect functions on `db`.
// `context` must outlive the connection.
bool RegisterFunctions(sqlite3* db, FunctionContext* context);

// The function a text column's width check counts its value with: the engine's own measure of a
// column's length (UTF-16 units on SQL Server, characters on Oracle).
const char* ColumnLengthFunction(Engine engine);

// The arithmetic the translation puts in place of the operators (ArithmeticFunctions.cpp);
// called by RegisterFunctions.
bool RegisterArithmeticFunctions(sqlite3* db, FunctionContext* context);

// REPLACE as each engine answers it and Oracle's TRIM, LTRIM and RTRIM, in the place the translation
// gives them (TextFunctions.cpp); called by RegisterFunctions.
bool RegisterTextFunctions(sqlite3* db, FunctionContext* context);

// SQL Server's LIKE (case-insensitive, "[...]" classes) or Oracle's (case-sensitive).
bool MatchLike(const QString& value, const QString& pattern, QChar escape, bool sqlServer);

// The message a function raises when a subquery used as a value gives more than one row.
inline const char kSubqueryRowsMessage[] = "DMSIM: subquery returned more than one row";

}  // namespace amb::dmsim
