#pragma once
// After the duplicate-folder merge: the users' workspace items that linked a removed folder are
// pointed at the folder that took its contents, in every library of the session and in both
// workspace storages (registry rows, workspace profiles).
namespace amb {

struct SharedState;
struct DuplicateMergeRun;
struct MergeServices;
struct WorkspaceReplacement;

// In the connected library, when it keeps workspaces as profiles: its workspaces' links to the
// removed folder now link the survivor. Returns the rows changed.
int RepointWorkspaceProfileLinks(SharedState& state, const WorkspaceReplacement& replacement);

// Every library of the session in turn, then the library connected on entry again. A registry
// library whose items changed has its duplicate items removed through `services`.
void RepointWorkspaceItems(SharedState& state, const DuplicateMergeRun& run, const MergeServices& services);

}  // namespace amb
