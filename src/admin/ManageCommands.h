#pragma once
// The menu commands "Set &Proxy Users" and "Set Subscription &Forms": the administrator picks the
// library in the platform's dialog (with two or more libraries), the library must hold the table
// the window keeps, the window is shown, and the library that was current before is connected again.
#include <functional>

namespace amb {

struct SharedState;

// `showWindow` shows the window modally on the connected library and returns when it has closed.
void MNAmbrellisProxy_Click(SharedState& state, const std::function<void()>& showWindow);
void MNAmbrellisSubForms_Click(SharedState& state, const std::function<void()>& showWindow);

}  // namespace amb
