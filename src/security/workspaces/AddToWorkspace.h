#pragma once
// Puts a folder or a quick search into a user's named workspace and tells the user by mail: registry
// rows, or a workspace profile where the library has the workspace form.
#include <QString>

namespace amb {

struct SharedState;

struct WorkspaceItemRequest {
  QString WorkspaceItem;  // the item's display text
  int Docnumber = 0;      // the folder's DOCNUMBER or the quick search's SYSTEM_ID
  QString User_ID;
  QString WorkspaceName;  // may hold "%USER_ID%"; empty: the default name of the kind
  QString Folder_Library;
  QString Item_Type;  // "Q" a quick search, anything else a folder
  int AddRemoteItems = 0;
  int AddLocalItems = 0;
  QString Document_Library;
  bool UsePrimaryLibrary = true;
  int NextParent = 0;  // the workspace is not sorted when this is the item
  int RuleNumber = 0;  // 0: no rule, no age limit
};

// True when the item is in the workspace afterwards or a test of the rule or the settings left it
// out; false when a failure kept it out, or when another workstation held the workspace's items for
// too long (FilingDeferred is set then: the item waits for a later pass). The connected library is
// the same on return.
bool AddToWorkspace(SharedState& state, const WorkspaceItemRequest& request);

}  // namespace amb
