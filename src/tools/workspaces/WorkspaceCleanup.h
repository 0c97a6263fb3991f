#pragma once
// "&Cleanup Workspaces": the registry workspace items of every library that refer to folders of
// the chosen library are pointed at the system folder whose name (or the part of it that a search
// text picks out) they carry, and take that folder's name; then the workspaces of the library
// connected at the start are numbered again by name.
#include <QString>

namespace amb {

struct SharedState;

// "True" when the run reached its closing message, also after a cancel during the library pass;
// "False" when the session cannot be used or no library is connected; "" when the library choice
// was cancelled, no folder was found, or the run was cancelled while the folders were read.
QString CleanupWorkspaces(SharedState& state);

// The handler of the menu entry "MNCleanupWorkspaces".
void MNCleanupWorkspaces_Click(SharedState& state);

}  // namespace amb
