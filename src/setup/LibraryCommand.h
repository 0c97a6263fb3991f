#pragma once
// The frame every command on a library shares: it remembers the status line, the connected library
// and the verbose-logging option when it starts, and puts them back when it ends, whichever way it
// ends; and the checks and boxes the commands have in common.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

class LibraryCommand {
 public:
  // Remembers what the end puts back. With `logVerbosely` the command ticks "&Verbose Logging" for
  // its duration.
  LibraryCommand(SharedState& state, bool logVerbosely);
  LibraryCommand(const LibraryCommand&) = delete;
  LibraryCommand& operator=(const LibraryCommand&) = delete;

  // Runs the command's steps; an unexpected failure is written as the error block under `source`.
  void Run(const QString& source, const std::function<void()>& steps);
  // The closing steps: logs `separator` (none when empty), connects the remembered library again,
  // puts the option and the status line back and the pointer to the default. Errors are ignored.
  void Close(const QString& separator);

  // Puts the remembered status line back while the command goes on.
  void RestoreStatus();

 private:
  SharedState& state_;
  QString status_;
  QString library_;
  int logMethod_ = 0;
  bool logVerbosely_ = false;
};

// True, after the box saying so, when the connected library has no queue table.
bool QueueTableMissing(SharedState& state);
// The hourglass pointer on or off.
void ShowBusy(SharedState& state, bool busy);
// Runs a change and gives the rows it affected (0 when it failed).
int RunForRowsAffected(SharedState& state, const QString& statement);
// A command's closing report: the status line and the log, a line of "=", and an information box.
void ReportOutcome(SharedState& state, const QString& text);
// A command's closing report of a failed step: "Error: " and `what`, the log file to look in, on
// the status line and in the log, and in an exclamation box.
void ReportFailure(SharedState& state, const QString& what);
// Runs a statement whose rows nobody reads; true when the database accepted it.
bool RunAccepted(SharedState& state, const QString& statement);

}  // namespace amb
