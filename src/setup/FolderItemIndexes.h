#pragma once
// "Create Folder_Item Indexes": drops and makes again the system's two indexes on FOLDER_ITEM in a
// chosen library, as set-up makes them. Not for Oracle libraries; the user must be allowed to
// manage folders there.
namespace amb {

struct SharedState;

// The handler of "MNAmbrellisCreateIndexes".
void MNAmbrellisCreateIndexes_Click(SharedState& state);

}  // namespace amb
