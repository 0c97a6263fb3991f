#include "tools/folders/CountedStep.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFaults.h"

namespace amb {

void RunCountedStep(SharedState& state, int& errorCount, const QString& what,
                    const std::function<void()>& step) {
  const int failedBefore = state.Run.FailedStatements;
  const int errorsBefore = errorCount;
  Skippable(step);
  const int failed = state.Run.FailedStatements - failedBefore;
  // A library at fault was said once: the statements it failed are no error of the step's own.
  if (failed <= 0 || errorCount != errorsBefore || CommandMetFault(state)) return;
  ++errorCount;
  WriteLog(state,
           QStringLiteral("Error: %1 statement(s) failed while %2 - run the command again to finish it")
               .arg(QString::number(failed), what));
  WriteLog(state, DashLine());
}

}  // namespace amb
