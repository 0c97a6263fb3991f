#pragma once
// The stops Tab takes in a window, as a user pressing Tab round it meets them: each must take input
// or act and come into view as it takes the focus, every button must be among them, no control may
// keep the Tab to itself, and Shift-Tab must walk the same stops back.
#include <QStringList>

class QWidget;

namespace amb::test {

// One line per fault of the window's Tab cycle, naming the control; empty when the cycle is sound.
// The walk moves the focus round the window and gives it back where it was.
QStringList TabCycleFaults(QWidget& window);

}  // namespace amb::test
