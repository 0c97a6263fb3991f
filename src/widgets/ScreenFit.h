#pragma once
// Every window within the screen it shows on: a window larger than the screen's free room (a
// large text, a high scale, a small screen) is made as large as that room and its page scrolls,
// and a window is placed so that its frame stands on the screen.
#include <QSize>

class QObject;
class QWidget;

namespace amb {

// From now on, for as long as `owner` lives, every window, whoever opens it, fits its screen as it
// shows and whenever it grows.
void FitWindowsToScreen(QObject& owner);

// Fits `window` to the free room of its screen now: a window that may be resized is made no larger
// than the room, and a window larger than the room at its least size gets its page in a scroll
// area; then the window is moved onto the screen.
void FitToScreen(QWidget& window);

// The size a window of fixed size has on a screen large enough for it, whether or not its page
// scrolls now.
QSize NaturalSize(const QWidget& window);

// Sets the size of a window of fixed size as on a screen large enough for it: the window becomes
// that large, or as large as its screen's room with its page scrolling.
void SetNaturalSize(QWidget& window, const QSize& size);

}  // namespace amb
