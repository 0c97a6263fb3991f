#pragma once
// The page of a window too large for its screen: the part that holds its fields and lists scrolls,
// and its buttons and status below that part stay in view, in a strip that scrolls only across with
// the page. The controls keep their focus, their order for Tab and their places in the page.
#include <QSize>

class QScrollArea;
class QWidget;

namespace amb {

// The control that holds a window's page: a main window's central control, or the window itself.
QWidget* PageHolder(const QWidget& window);

// The scroll area the window's page was moved into, or none while it has not scrolled.
QScrollArea* PageArea(const QWidget& window);

// Moves the window's page into a scroll area, and the buttons and status below its fields and lists
// into the strip under it, where the strip leaves the page in `room` a few lines of its text.
void ScrollThePage(QWidget& window, const QSize& room);

// Gives the scrolled page the room it needs to show everything at the window's `natural` size.
void SizeThePage(const QWidget& window, const QSize& natural);

}  // namespace amb
