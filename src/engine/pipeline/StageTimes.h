#pragma once
// What the filing stages keep of their time and their errors: the run's filing and folder seconds
// with the average shown in the timer window, and an error counted for the run and the library (a
// step that left its document for a later pass counts none).
#include <QElapsedTimer>
#include <QString>

#include "filing/FilingSteps.h"  // AddStageSeconds

namespace amb {

struct SharedState;
struct DocumentRun;

// The timer window shows `total` per document read so far and `unit` (" seconds/document"); nothing
// while no document was read.
void ShowStageAverage(SharedState& state, double total, const QString& unit);
// One more error of the run and of the library, shown in "LabelErrors".
void CountStageError(SharedState& state);
// Watches one step of a document for a deferral: whether the step left the document for a later pass
// (another workstation holds what it needs), which is no error of the step. A deferral of the
// document's earlier steps stays, whatever the step does with the flag.
class StepDeferral {
 public:
  explicit StepDeferral(SharedState& state);
  ~StepDeferral();
  StepDeferral(const StepDeferral&) = delete;
  StepDeferral& operator=(const StepDeferral&) = delete;
  bool Deferred() const;

 private:
  SharedState& state_;
  const bool before_;
};

// Logs a step's error ("Error: ..."), which the run's end names when it is the first of its kind, and
// counts it.
void LogStageError(SharedState& state, const QString& error);
// Whether a statement failed since the document was taken up; the first time a stage asks, the log
// says that the document stops there.
bool StatementFailedInDocument(SharedState& state, DocumentRun& doc);

}  // namespace amb
