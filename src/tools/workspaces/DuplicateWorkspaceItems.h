#pragma once
// Removing the items of a registry workspace that repeat another item of the same workspace: the
// same folder or quick search of the same library. Of each group the newest item stays.
#include <QString>

namespace amb {

struct SharedState;

// With a library name: that library, without a question or a box. Without one: the library the
// administrator chooses, or, when the choice is cancelled, every library of the session after a
// confirmation. True when the pass ran to its end; False when the session cannot be used, no
// library is connected, or the administrator did not confirm.
bool RemoveDupWorkspaces(SharedState& state, const QString& LibraryName);

// The handler of the menu entry "MNRemoveDupWorkspaces".
void MNRemoveDupWorkspaces_Click(SharedState& state);

}  // namespace amb
