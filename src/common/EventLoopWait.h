#pragma once
// Every wait of the program: the user-interface thread's event loop keeps running where it may,
// and a stop ends the wait within a moment, whatever it waits for.
#include <functional>

namespace amb {

struct SharedState;

// Whether the wait is to end: a stop the program was asked for.
using StopTest = std::function<bool()>;

// Waits the given time while the thread's event loop runs: timers fire, the window repaints and
// handles its input. Without an application object the thread sleeps. Ends once `stopped` answers
// true, looked at every few milliseconds; false when a stop ended the wait or came before it.
bool WaitInEventLoop(int milliseconds, const StopTest& stopped);

// The same wait where no event may run (a lock taken in the middle of a save): the thread sleeps.
bool SleepUnlessStopped(int milliseconds, const StopTest& stopped);

// A stop signal came to the process, whether or not the event loop has handed it on yet: the stop of
// the waits below the shared state.
bool StopSignalCame();

// The wait of work in hand: it ends once the system's request to end reached the program (the event
// loop hands it on during the wait). False when it did.
bool WaitUnlessStopped(const SharedState& state, int milliseconds);

// The same wait where what is waited for may wait for a later pass (another station's folder): Esc
// and Exit end it too, and the work in hand is left for later. False when a stop or Esc did.
bool WaitUnlessCancelled(const SharedState& state, int milliseconds);

}  // namespace amb
