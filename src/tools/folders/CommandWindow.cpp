/*
 * Notes the status line and connected library when a folder command starts, then reconnects that
 * library, ends the run and puts back the status line and pointer at its end.
 */
#include "tools/folders/CommandWindow.h"

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"

namespace amb {

CommandEntry NoteCommandEntry(SharedState& state) {
  CommandEntry entry;
  if (state.Ui) {
    state.Ui->SetBusyPointer(true);
    entry.Status = state.Ui->StatusText();
  }
  MonitorHeartbeat(state);
  entry.Library = ConnectedLibraryName(state);
  return entry;
}

void ReconnectAndEndRun(SharedState& state, const CommandEntry& entry) {
  // Skippable passes over a failed reconnect, so RunFlag and CancelFlag are still cleared after
  // it.
  Skippable([&] {
    if (!entry.Library.isEmpty()) ConnectLibrary(state, entry.Library);
  });
  state.Run.RunFlag = false;
  ClearCancelFlag(state);
}

void RestoreStatusLine(SharedState& state, const CommandEntry& entry) {
  if (!state.Ui) return;
  state.Ui->ShowRestingColour();
  state.Ui->SetStatusText(entry.Status);
  state.Ui->SetBusyPointer(false);
}

}  // namespace amb
