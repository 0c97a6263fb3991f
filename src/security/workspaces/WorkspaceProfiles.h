#pragma once
// Workspaces kept as profiles of the form "WORKSPACE_PROF": a user's workspace found or created, and
// a folder linked into it with the workspace's items put in name order.
#include <QString>

namespace amb {

struct SharedState;

// The document number of the user's workspace profile of that name in the connected library, found
// or created (shared, the user its only trustee, stamped as the system's); 0 when it can be neither.
int CreateWorkspaceProfile(SharedState& state, const QString& User_ID, const QString& WorkspaceName,
                           int RuleNumber);

// Held: another workstation changed the workspace's items for longer than is waited, and nothing
// was added; the folder waits for a later pass.
enum class ProfileLink { Failed, Added, AlreadyThere, Held };

// Links folder Docnumber of Folder_Library into workspace profile Parent of the connected library,
// unless it is there already, and chains the workspace's items in name order, all while this
// workstation holds the workspace's chain.
ProfileLink AddToWorkspaceProfile(SharedState& state, const QString& WorkspaceItem,
                                  const QString& Folder_Library, int Parent, int Docnumber,
                                  const QString& User_ID, const QString& WorkspaceName);

}  // namespace amb
