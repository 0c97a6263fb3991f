#pragma once
// During the duplicate-folder merge: the users' workspace items that linked a folder about to be
// removed are pointed at the folder that took its contents, in every library of the session and in both
// workspace storages (registry rows, workspace profiles).
namespace amb {

struct SharedState;
struct DuplicateMergeRun;
struct MergeServices;
struct WorkspaceReplacement;

// In the connected library, when it keeps workspaces as profiles: its workspaces' links to the
// removed folder now link the survivor. Returns the rows changed; `failed`, when given, tells
// whether the statement failed.
int RepointWorkspaceProfileLinks(SharedState& state, const WorkspaceReplacement& replacement,
                                 bool* failed = nullptr);

// Every library of the session in turn, then the library connected on entry again: the items that
// link the removed folder link the survivor. Done for each folder before it is removed, so that a run
// stopped at any point leaves no item linking a folder that is gone. Registry libraries whose items
// changed are noted in `run`. False when a library could not be connected or its items could not be
// repointed: the folder must then stay, for a later run to repoint them.
bool RepointWorkspaceItems(SharedState& state, DuplicateMergeRun& run,
                           const WorkspaceReplacement& replacement);

// The noted registry libraries have their repeated items removed through `services`.
void RemoveRepeatedWorkspaceItems(SharedState& state, const DuplicateMergeRun& run,
                                  const MergeServices& services);

}  // namespace amb
