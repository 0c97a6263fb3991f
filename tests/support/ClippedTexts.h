#pragma once
// The texts of a window that a user cannot read whole: a caption, heading, tab or chosen entry cut
// at its own edge or at the edge of a frame around it, a text larger than the scrolling box it
// stands in when no scroll bar reaches its end, a template token broken across lines; and a window
// that stands beyond the free room of its screen.
#include <QStringList>

class QWidget;

namespace amb::test {

// One line per text cut (or window off its screen), naming its control and the text; empty when
// every shown text reads whole.
// A text the window does not show at all (a page moved out of sight, a hidden control) is not cut.
QStringList ClippedTexts(const QWidget& window);

}  // namespace amb::test
