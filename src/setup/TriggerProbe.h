#pragma once
// Whether one of the system's triggers is in the connected library, told apart from a probe that
// could not be run: a failed probe is no proof that the trigger is gone.
#include <QString>

#include "common/sql/OwnTriggers.h"

namespace amb {

struct SharedState;

enum class TriggerState { Enabled, Disabled, Missing, Unknown };

TriggerState ProbeTrigger(SharedState& state, const QString& trigger);

// Whether Oracle reports the trigger invalid: one whose last create did not compile, which fails
// every statement it fires on. False when it is valid, missing, or the probe failed.
bool TriggerReportedInvalid(SharedState& state, const QString& trigger);

// What the library does without the program's own trigger of that name.
QString QueueTriggerWithoutIt(const QString& trigger);

// The warning a command gives once of a trigger of the program's name, on a table of another's:
// `what` tells what the command does instead, `withoutIt` (when given) what the library does without
// the program's own, followed by the way to have it.
QString OtherTriggerText(const QString& library, const QString& trigger, const QString& table,
                         const QString& what, const QString& withoutIt = QString());

}  // namespace amb
