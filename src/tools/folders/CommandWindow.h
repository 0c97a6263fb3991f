#pragma once
// What a folder command notes of the main window when it starts, and the steps of putting it back
// that every folder command takes at its end.
#include <QString>

namespace amb {

struct SharedState;

struct CommandEntry {
  QString Status;   // the status line's text
  QString Library;  // the connected library; empty when none was
};

// Shows the busy pointer, notes the status line, runs the heartbeat and notes the connected library.
CommandEntry NoteCommandEntry(SharedState& state);

// Connects the noted library again (a failure is passed over) and ends the run: RunFlag is cleared
// and CancelFlag set back (it stays set after a stop signal).
void ReconnectAndEndRun(SharedState& state, const CommandEntry& entry);

// The status line back in its usual colour with the noted text, and the usual pointer.
void RestoreStatusLine(SharedState& state, const CommandEntry& entry);

}  // namespace amb
