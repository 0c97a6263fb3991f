#pragma once
// Whether the window system the program is about to ask for has a display to open on. Without one
// the toolkit ends the process at once with an abort; a start without a display (a scheduler's, a
// remote shell's) is told the cause and the way round instead.
#include <QString>
#include <QStringList>

namespace amb {

// Why no window system can be reached, or empty when one can (or when the chosen platform needs no
// display, such as "offscreen"). `arguments` are the program's own, where "-platform" and
// "-display" may stand.
QString MissingDisplay(const QStringList& arguments);

// The line for standard error (without the program's name): the cause and how to start the program
// without a display.
QString MissingDisplayText(const QString& reason);

// The window system the toolkit will be asked for: the "-platform" option, else QT_QPA_PLATFORM,
// else the ones it tries by itself ("wayland;xcb").
QString ChosenPlatform(const QStringList& arguments);

// Why the window system that started cannot show the program's window (no screen, or no window of
// the kind widgets are painted into), or empty when it can. Called once the application exists.
QString WhyNoWindow();

// The reason for MissingDisplayText when the window system `platform` was installed but ended the
// start with `toolkitText` (a frame buffer or graphics device that cannot be opened): the toolkit's
// first line, and the window system, as MissingDisplay names it.
QString PlatformFailure(const QString& platform, const QString& toolkitText);

}  // namespace amb
