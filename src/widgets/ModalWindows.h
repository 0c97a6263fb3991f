#pragma once
// The program's modal windows and a stop: once the system has asked the program to end, no window
// waits for an answer that nobody is left to give.
class QDialog;
class QObject;

namespace amb {

struct SharedState;

// Shows `window` and waits for its answer, as its exec() does. A window that read its rows before it
// showed may have let a stop in meanwhile (reading pumps events): once the system has asked the
// program to end, the window is not shown and ends as cancelled (QDialog::Rejected).
int RunModal(const SharedState& state, QDialog& window);

// From now on, for as long as `owner` lives, every modal window, whoever opens it, is closed as
// cancelled (a dialog rejected) as soon as it shows; those open now are closed at once, the
// innermost first.
void CancelModalWindowsFromNowOn(QObject& owner);

}  // namespace amb
