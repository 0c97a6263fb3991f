#pragma once
// The two waits of a run: the daily pause window before each pass, which keeps an unattended, looping
// run idle during the hours and on the days the user chose, and the delay between passes. Both wait
// one second at a time in the user-interface thread's event loop, so the window stays alive and
// answers the user meanwhile, show what they wait for on the status line and end when the user
// cancels.
#include <functional>

#include "common/EventLoopWait.h"

namespace amb {

struct SharedState;

// One wait step of the given length; the program waits in its event loop, tests move their clock.
using SleepStep = std::function<void(int milliseconds)>;

// Holds the pass while "Enable Pause Timer" is ticked, today's node of the pause-day tree is
// ticked and the time lies in [start, end) (a window over midnight when the start is not before the
// end). Unusable times untick the option with a warning. Returns when the pause is over, the option
// was unticked or CancelFlag was set.
void HonourPauseWindow(SharedState& state, const SleepStep& sleep);

// Counts "Delay Time (In Seconds):" down (3 when the box holds no positive number). True when the
// delay ran out and the next pass may begin; false when CancelFlag was set or LoopDelayActive
// cleared meanwhile.
bool CountDownLoopDelay(SharedState& state, const SleepStep& sleep);

}  // namespace amb
