#pragma once
// "&Display Pending Rows": the administrator picks a library, the user's folder rights and the
// library's settings table are checked, locks that no live workstation holds any more are released,
// and the pending rows window is shown on that library; the library that was current before is
// connected again afterwards.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

// `showWindow` shows the window modally on the connected library and returns when it has closed.
void MNAmbrellisDisplayRows_Click(SharedState& state, const std::function<void()>& showWindow);

// Sets waiting again every row that is not waiting and whose holder holds no lock younger than
// kStaleLockHours (rows with no holder included), on the library's clock. Rows of live
// workstations are left alone, this workstation's name included. The rows released; nothing is
// released in a queue without LOCK_TIME, where a stale lock cannot be told from a live one.
int ReleaseStaleRows(SharedState& state);

}  // namespace amb
