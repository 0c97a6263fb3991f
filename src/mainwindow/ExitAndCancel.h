#pragma once
// The ways out: the Exit button (and Esc, and "E&xit"), closing the main window, and the window's
// own keys. During work the first request asks the work to stop after the item in hand; during the
// loop delay it ends the countdown and with it the run; otherwise the program ends.
#include <QString>

class QKeyEvent;

namespace amb {

class DMMain;
struct SharedState;

void Button_Exit_Click(DMMain& window, SharedState& state);
// Closing the main window (also the end of a start that failed and of a run with "/X"). True when
// the close is refused and the window stays open; otherwise the program ends.
bool Form_Unload(DMMain& window, SharedState& state);
// The system asks the program to end (the stop signal `signal`, "SIGTERM"), wherever it is: the work
// in hand stops at its next check, as on Esc, and the log says what was in hand. A run ends the
// program after its item; any other command returns first, and the program ends once nothing is
// left in hand; before start-up is done only the wish is kept, for `startupDone` to act on. The
// program ends with exit code 3 unless a failure gave it another. Boxes are the caller's to close.
void EndOnStopRequest(DMMain& window, SharedState& state, bool startupDone, const QString& signal);
// Shift+Insert turns the screen lock over; F12 on the "Libraries" tab reverses every library's
// mark. True when the key was used. (Esc presses the Exit button through the window itself; F11
// stays the shortcut of "Set &Proxy Users".)
bool Form_KeyDown(DMMain& window, SharedState& state, const QKeyEvent& key);

// Connects the Exit button, "E&xit", the window's closing and its keys to the handlers above.
void ConnectExitAndCancel(DMMain& window, SharedState& state);

}  // namespace amb
