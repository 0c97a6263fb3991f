#pragma once
// "&Display Pending Rows": the administrator picks a library, the user's folder rights and the
// library's settings table are checked, locks that no live workstation holds any more are released,
// and the pending rows window is shown on that library; the library that was current before is
// connected again afterwards.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

// How long a workstation's batch lock counts as live: a workstation none of whose locks is younger
// has died (or was stopped) and its rows are released when the window opens.
constexpr int kStaleLockHours = 12;

// `showWindow` shows the window modally on the connected library and returns when it has closed.
void MNAmbrellisDisplayRows_Click(SharedState& state, const std::function<void()>& showWindow);

// True when the user may manage folders in the connected library.
bool HasFolderRights(SharedState& state);

// Sets waiting again every row that is not waiting and whose holder holds no lock younger than
// kStaleLockHours (rows with no holder included; this workstation's rows too while it runs
// nothing). Rows of live workstations are left alone. The rows released; nothing is released in a
// queue without LOCK_TIME, where a stale lock cannot be told from a live one.
int ReleaseStaleRows(SharedState& state);

}  // namespace amb
