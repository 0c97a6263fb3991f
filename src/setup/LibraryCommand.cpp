/*
 * Implements the frame each library command runs in, plus small helpers the commands share. The
 * constructor takes a snapshot of the status text, the connected library and the verbose-logging
 * check before any step runs. Run wraps the steps so that a thrown exception becomes a logged
 * error and does not escape. Close then restores the snapshot, so callers construct the frame,
 * call Run, then call Close, in that order. The two statement helpers release the SQL results
 * before they return.
 */
#include "setup/LibraryCommand.h"

#include <exception>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

const QString kLogMethod = QStringLiteral("CheckLogMethod");

}  // namespace

LibraryCommand::LibraryCommand(SharedState& state, bool logVerbosely)
    : state_(state), library_(ConnectedLibraryName(state)), logVerbosely_(logVerbosely) {
  if (state.Ui) {
    status_ = state.Ui->StatusText();
    // The old check value is read before any change so that Close can put it back. Close restores
    // it only for a verbose command, because only a verbose command changes it.
    logMethod_ = state.Ui->CheckValue(kLogMethod);
    if (logVerbosely) state.Ui->SetCheckValue(kLogMethod, 1);
  }
}

void LibraryCommand::Run(const QString& source, const std::function<void()>& steps) {
  try {
    steps();
  } catch (const std::exception& e) {
    // The exception's what() text is taken as local 8-bit text and logged under `source` with code
    // 0.
    LogError(state_, 0, source, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    // Any other thrown value is logged under `source` with an empty message.
    LogError(state_, 0, source, QString());
  }
}

void LibraryCommand::Close(const QString& separator) {
  // All the steps share one catch-all. If a step fails, the steps after it are skipped, so the
  // library, the status line or the pointer may stay as they were, but nothing reaches the caller.
  try {
    if (!separator.isEmpty()) WriteLog(state_, separator);
    // Without a library at the start there is none to go back to.
    if (!library_.isEmpty()) ConnectLibrary(state_, library_);
    if (state_.Ui) {
      if (logVerbosely_) state_.Ui->SetCheckValue(kLogMethod, logMethod_);
      state_.Ui->SetStatusText(status_);
    }
    ShowBusy(state_, false);
    MonitorHeartbeat(state_);
  } catch (...) {
  }
}

void LibraryCommand::RestoreStatus() {
  if (state_.Ui) state_.Ui->SetStatusText(status_);
}

bool QueueTableMissing(SharedState& state) {
  if (state.Library.QueueTableExists) return false;
  ShowMessage(state,
              QStringLiteral("Needs Foldering table does not exist in %1 you must setup this library first.")
                  .arg(ConnectedLibraryName(state)),
              BoxIcon::Exclamation);
  return true;
}

void ShowBusy(SharedState& state, bool busy) {
  if (state.Ui) state.Ui->SetBusyPointer(busy);
}

int RunForRowsAffected(SharedState& state, const QString& statement) {
  RunSQL(state, statement);
  // Rows affected are read before the results are released. With no SQL object the count is 0.
  const int rows = state.Session.SQLObject ? state.Session.SQLObject->RowsAffected() : 0;
  ReleaseSqlResults(state);
  return rows;
}

void ReportOutcome(SharedState& state, const QString& text) {
  ShowStatus(state, text);
  WriteLog(state, EqualsLine());
  ShowMessage(state, text, BoxIcon::Information);
}

void ReportFailure(SharedState& state, const QString& what) {
  const QString text =
      QStringLiteral("Error: %1 - Check %2 for any errors.").arg(what, state.Program.CurrentLogFile);
  ShowStatus(state, text);
  WriteLog(state, EqualsLine());
  ShowMessage(state, text, BoxIcon::Exclamation);
}

bool RunAccepted(SharedState& state, const QString& statement) {
  // Accepted means the run reported success and the SQL object shows no error afterwards. The
  // results are released either way.
  const bool accepted = RunSQL(state, statement) && !SqlFailed(state);
  ReleaseSqlResults(state);
  return accepted;
}

}  // namespace amb
