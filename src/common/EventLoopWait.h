#pragma once
// Waiting without freezing the window: the user-interface thread's event loop keeps running.

namespace amb {

// Waits the given time while the thread's event loop runs: timers fire, the window repaints and
// handles its input. Without an application object the thread simply sleeps.
void WaitInEventLoop(int milliseconds);

}  // namespace amb
