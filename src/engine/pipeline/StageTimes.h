#pragma once
// What the filing stages keep of their time and their errors: the run's filing and folder seconds
// with the average shown in the timer window, and an error counted for the run and the library.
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
// Logs a step's error ("Error: ..."), which the run's end names when it is the first of its kind, and
// counts it.
void LogStageError(SharedState& state, const QString& error);
// Whether a statement failed since the document was taken up; the first time a stage asks, the log
// says that the document stops there.
bool StatementFailedInDocument(SharedState& state, DocumentRun& doc);

}  // namespace amb
