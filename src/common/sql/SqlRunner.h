#pragma once
// The one way the system runs SQL in the connected library: RunSQL guards the session, rewrites
// the text for the library's engine, logs the statement and its outcome, and leaves the result in
// the SQL object, where the caller reads it before running anything else.
#include <QString>
#include <optional>

namespace amb {

struct SharedState;

// True when the statement was handed to the SQL object, whatever the database answered; false for
// an empty text, a failed session guard, a lost SQL object or library name, or an unexpected
// failure. A database error is logged and does not fail the call.
bool RunSQL(SharedState& state, QString statement);

// A refusal kept out of the run's failed statements until its caller has judged it.
struct HeldRefusal {
  bool Held = false;
  QString Statement;  // as the engine received it
  int Number = 0;
  QString ErrorText;
  QString Library;
};

// RunSQL for a statement that another station may win before this one, as a protocol between
// stations expects (an insert whose key another station's row holds): a refusal is neither counted
// nor logged but kept in `refusal`, for the caller to judge with one of the two below.
bool RunContestedSQL(SharedState& state, QString statement, HeldRefusal& refusal);
// The refusal was the protocol's expected outcome: logged as an ordinary line, while verbose
// logging is on, with `reason`.
void SettleExpectedRefusal(SharedState& state, HeldRefusal& refusal, const QString& reason);
// The refusal was a fault after all: counted and logged as every failed statement is.
void SettleUnexpectedRefusal(SharedState& state, HeldRefusal& refusal);

// Readers of the pending result. Without an SQL object a value reads empty and a number 0.
QString SqlValue(SharedState& state, int column = 1);
double SqlNumber(SharedState& state, int column = 1);
int SqlNextRow(SharedState& state);
void ReleaseSqlResults(SharedState& state);
// The last statement failed at the database (error numbers 0 and 9 count as success).
bool SqlFailed(const SharedState& state);
// The pending result's rows, and the rows the last change changed; 0 when the statement failed.
int SqlRowCount(const SharedState& state);
int SqlRowsAffected(const SharedState& state);
// Runs a query and gives the number of its rows, which stay pending for the caller's reads; nothing
// when the statement did not run or the database refused it, whose count is no answer.
std::optional<int> RunForRowCount(SharedState& state, const QString& statement);
// Runs a count and gives it; nothing when the statement failed, which is no count of 0. The result is
// dropped.
std::optional<int> RunForCount(SharedState& state, const QString& statement);
// Runs a statement whose rows nobody reads, and drops its result.
void RunAndRelease(SharedState& state, const QString& statement);
// Runs a statement and gives column 1 of its first row (empty, or 0, when there is none); the result
// is dropped.
QString RunForValue(SharedState& state, const QString& statement);
double RunForNumber(SharedState& state, const QString& statement);
// Runs a change and gives the rows it changed (0 when it failed); `failed`, when given, tells
// whether the statement did not run or the database refused it. The result is dropped.
int RunChange(SharedState& state, const QString& statement, bool* failed = nullptr);
// SYSTEMKEY's next value for a new row's SYSTEM_ID; 0 when none can be had.
int NextSystemKey(SharedState& state);

}  // namespace amb
