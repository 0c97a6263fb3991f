#pragma once
// The first cause of each kind of error a run meets, kept with the rule and document in hand, so that
// the run's closing lines can name it once among the thousands of lines the log holds by then.
#include <QString>
#include <QStringList>
#include <array>

namespace amb {

struct SharedState;

enum class ErrorKind {
  FailedStatement,  // the database refused a statement (or gave no system key)
  FilingError,      // a step of a document's filing failed and said why
  ErrorBlock,       // a failure the error block reports (a DM object's, an unexpected one)
};

struct ErrorCause {
  bool Known = false;
  QString Cause;
  QString Rule;  // "<number> - <name>"; empty outside a rule
  int Docnumber = 0;
  QString Library;
};

// The first cause of each kind since the run began, by ErrorKind.
using ErrorCauses = std::array<ErrorCause, 3>;

// Keeps `cause` when it is the first of its kind since the run began.
void NoteErrorCause(SharedState& state, ErrorKind kind, const QString& cause);
// A new run knows no cause yet.
void ForgetErrorCauses(SharedState& state);
// One line for each kind met, naming the cause, its rule and document: "Warning: The first failed
// statement (rule 1 - MATTERS, document #1001 in library MAIN): SQL Error ...".
QStringList ErrorCauseLines(const SharedState& state);

}  // namespace amb
