#pragma once
// The main window's library commands: "&Setup" > "Initial &Setup..." and the queue commands of
// "&Tools" (feeding, emptying, primary libraries).
namespace amb {

class DMMain;
struct SharedState;

// Connects the entries to their commands. Every one of them changes a library, so each is refused
// while a run is in progress.
void ConnectSetupEntries(DMMain& window, SharedState& state);

}  // namespace amb
