#pragma once
// Repairing one library's folder rows by SQL: root, folder and link rows of profiles that are gone
// are removed, the system's folder links get a display name where they have none, NULL library
// references become 0, local links to folder profiles become folder nodes and, on request, the
// system's folder profiles take their links' names. On a PENDRAW installation the folders under one
// fixed folder of library MATTERS are then removed on request.
#include <QString>

namespace amb {

struct SharedState;

// False when `LibraryName` cannot be connected (nothing changes) or when a statement of the repair
// failed (each is logged by the SQL runner and the repair goes on; the count is logged at the end,
// so that a library whose engine refuses a form is not reported as repaired), or when the links of a
// folder whose items another workstation was changing were left. True otherwise. The
// library connected on entry is connected again.
bool CleanupFolders(SharedState& state, const QString& LibraryName);

}  // namespace amb
