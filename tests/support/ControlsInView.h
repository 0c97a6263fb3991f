#pragma once
// The controls a user must reach without looking for them: every button and the status strip of a
// window, each wholly in view as the window stands now (never scrolled away, cut by a frame around it
// or standing beyond the free room of its screen).
#include <QStringList>

class QWidget;

namespace amb::test {

// One line per button or status strip out of view, naming it and what hides it; empty when all
// are in view. A control the window does not show at all (a hidden page's) is not counted.
QStringList ControlsOutOfView(const QWidget& window);

}  // namespace amb::test
