#pragma once
// "Re-install Triggers" and "Toggle Trigger": the queue triggers of a chosen library are built again,
// or switched off or on together, without setting the library up again. Both report what the
// trigger status probe reads afterwards, and connect the library connected before again at the end.
namespace amb {

struct SharedState;

// The handler of "MNAmbrellisReInstallTriggers".
void MNAmbrellisReInstallTriggers_Click(SharedState& state);
// The handler of "MNAmbrellisToggleTrigger": both triggers take the state opposite to the profile
// trigger's, so after "disable" neither queues anything.
void MNAmbrellisToggleTrigger_Click(SharedState& state);

}  // namespace amb
