#include "mainwindow/LibraryChangeGuard.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"

namespace amb {

bool LibraryChangeAllowed(SharedState& state, const QString& command) {
  if (!state.Run.RunInProgress && !state.Run.RunFlag) return true;
  const QString text =
      QStringLiteral(
          "Warning: %1 is not available while documents are being processed - try again when the "
          "run has ended")
          .arg(command);
  LogWithDash(state, text);
  // The handler runs inside the run's event pumping: a box that waited here would hold the run.
  NotifyMessage(state, text, BoxIcon::Information);
  return false;
}

std::function<void()> WhenNoRun(SharedState& state, const QString& command, std::function<void()> click) {
  return [&state, command, click = std::move(click)] {
    if (LibraryChangeAllowed(state, command)) click();
  };
}

}  // namespace amb
