#pragma once
// Probes of the connected library's database, run with verbose logging off.
#include <QString>
#include <optional>

namespace amb {

struct SharedState;

// True when the table exists in the connected library (under its schema owner).
bool CheckForTable(SharedState& state, const QString& table);
// The same probe, telling a table that is not there from a probe that failed (nothing then).
std::optional<bool> FindTable(SharedState& state, const QString& table);

// The status of one of the system's triggers: 0 enabled, 1 disabled, -1 when the probe failed, the
// trigger was not found or the trigger of that name is on another's table. Shows the toggle-trigger menu
// entry with the caption that fits, or hides it when the status is unknown.
int CheckTriggerStatus(SharedState& state, const QString& trigger);

// The menu entry that toggles the library's triggers, as a trigger status asks for it.
void ShowTriggerToggle(SharedState& state, int status);

}  // namespace amb
