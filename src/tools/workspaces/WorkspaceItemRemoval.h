#pragma once
// Taking one item out of one user's registry workspace.
#include <QString>

namespace amb {

struct SharedState;

// Which item of which workspace, and where.
struct WorkspaceItemRemoval {
  QString User_ID;
  QString Workspace_Name;
  QString Workspace_Item;          // the item's name; used to find it only when LinkID and ItemNode are 0
  int LinkID = 0;                  // the folder or quick search the item opens
  QString Item_Library;            // accepted for the callers' sake; the item is found without it
  bool UsePrimaryLibrary = false;  // work in the user's primary library
  bool SortAfter = false;          // with UsePrimaryLibrary: renumber the workspace afterwards
  // The item's node in the connected library when the caller found it already: that node is
  // removed, in the connected library whatever UsePrimaryLibrary says, when it sits in one of the
  // user's workspaces of that name there.
  int ItemNode = 0;
};

// Deletes the item node with its property rows. True when it was deleted and when the workspace
// holds no such item; False when the arguments do not name an item, the user, the user's control
// record or the workspace cannot be found, the library cannot be connected, the database refused
// the deletion, or an unexpected failure occurred (error block). Puts back the connected library
// and the status caption it found.
bool RemoveFromWorkspace(SharedState& state, const WorkspaceItemRemoval& request);

}  // namespace amb
