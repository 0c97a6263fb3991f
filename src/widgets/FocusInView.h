#pragma once
// A part of a window that scrolls shows the control that takes the focus from the keys or the
// program: a Tab into a part scrolled away brings the control into view, as a Tab within it does.

class QScrollArea;

namespace amb {

// From now on, a control in `area`'s part that takes the focus by Tab, Shift-Tab, a mnemonic or the
// program is scrolled into view in it (and in every such area around it); a click leaves the part
// where the user put it.
void BringFocusIntoView(QScrollArea& area);

}  // namespace amb
