#pragma once
// Whether one of the system's triggers is in the connected library, told apart from a probe that
// could not be run: a failed probe is no proof that the trigger is gone.
#include <QString>

namespace amb {

struct SharedState;

enum class TriggerState { Enabled, Disabled, Missing, Unknown };

TriggerState ProbeTrigger(SharedState& state, const QString& trigger);

// Whether Oracle reports the trigger invalid: one whose last create did not compile, which fails
// every statement it fires on. False when it is valid, missing, or the probe failed.
bool TriggerReportedInvalid(SharedState& state, const QString& trigger);

}  // namespace amb
