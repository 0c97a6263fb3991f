#pragma once
// The ways out: the Exit button (and Esc, and "E&xit"), closing the main window, and the window's
// own keys. During work the first request asks the work to stop after the item in hand; during the
// loop delay it ends the countdown and with it the run; otherwise the program ends.
class QKeyEvent;

namespace amb {

class DMMain;
struct SharedState;

void Button_Exit_Click(DMMain& window, SharedState& state);
// Closing the main window (also the end of a start that failed and of a run with "/X"). True when
// the close is refused and the window stays open; otherwise the program ends.
bool Form_Unload(DMMain& window, SharedState& state);
// The system asks the program to end (a stop signal), as the Exit button would: a run in hand stops
// after its item and the program ends with it; before start-up is done only the wish is kept, for
// `startupDone` to act on.
void EndOnStopRequest(DMMain& window, SharedState& state, bool startupDone);
// Shift+Insert turns the screen lock over; F12 on the "Libraries" tab reverses every library's
// mark. True when the key was used. (Esc presses the Exit button through the window itself; F11
// stays the shortcut of "Set &Proxy Users".)
bool Form_KeyDown(DMMain& window, SharedState& state, const QKeyEvent& key);

// Connects the Exit button, "E&xit", the window's closing and its keys to the handlers above.
void ConnectExitAndCancel(DMMain& window, SharedState& state);

}  // namespace amb
