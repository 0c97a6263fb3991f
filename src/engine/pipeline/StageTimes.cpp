/*
 * Keeps the filing stages' error count and timer average, and tells a step's deferral apart from
 * its error. StepDeferral clears the run's FilingDeferred flag while one step runs and ORs the
 * earlier value back when it is destroyed, so Deferred() reports this step alone.
 * StatementFailedInDocument compares the run's failed-statement count with the count taken when
 * the document started.
 */
#include "engine/pipeline/StageTimes.h"

#include "common/ErrorCauses.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "engine/pipeline/DocumentRun.h"
#include "filing/FilingSteps.h"

namespace amb {

void ShowStageAverage(SharedState& state, double total, const QString& unit) {
  // Only the timer window shows the average: it is not worked out while the window is hidden.
  if (!state.Ui || !state.Ui->TimerVisible()) return;
  const double read = Val(state.Ui->Text(QStringLiteral("LabelRead")));
  // Example: total 30 with LabelRead "12" shows 2.5 and the unit; a read count of 0 leaves the
  // caption as it was, with no division.
  if (read != 0) SetTimerCaption(state, FormatUpToTwoDecimals(total / read) + unit);
}

void CountStageError(SharedState& state) {
  ++state.Run.ErrorsCount;
  ++state.Run.LibraryErrorsCount;
  if (state.Ui) state.Ui->SetText(QStringLiteral("LabelErrors"), QString::number(state.Run.ErrorsCount));
}

StepDeferral::StepDeferral(SharedState& state) : state_(state), before_(state.Run.FilingDeferred) {
  state_.Run.FilingDeferred = false;
}

StepDeferral::~StepDeferral() {
  state_.Run.FilingDeferred = state_.Run.FilingDeferred || before_;
}

bool StepDeferral::Deferred() const {
  return state_.Run.FilingDeferred;
}

void LogStageError(SharedState& state, const QString& error) {
  LogWithDash(state, error);
  NoteErrorCause(state, ErrorKind::FilingError, error);
  CountStageError(state);
}

bool StatementFailedInDocument(SharedState& state, DocumentRun& doc) {
  if (state.Run.FailedStatements == doc.FailedStatementsAtStart) return false;
  if (!doc.StoppedByFailedStatement)
    LogWithDash(state,
                QStringLiteral("Error: A statement failed while document #%1 was processed - its filing "
                               "stops here and it is tried again later")
                    .arg(doc.Docnumber));
  // Set on the first report, so later stages still get true but log nothing more.
  doc.StoppedByFailedStatement = true;
  return true;
}

}  // namespace amb
