#pragma once
// The first steps of the client workspace builder in one library: a workspace control record for
// every user that has none, a workspace of the configured name for every user that lacks one, and
// the properties a workspace of that name has lost.
namespace amb {

struct SharedState;
struct BuilderRun;

// Each counts in run.Failures the records and workspaces it could not make whole.
void CreateControlRecords(SharedState& state, BuilderRun& run);
void CreateMissingWorkspaces(SharedState& state, BuilderRun& run);
// Fills run.Users with the users that have the workspace and gives each workspace node the
// property rows it lacks.
void RepairWorkspaceProperties(SharedState& state, BuilderRun& run);

}  // namespace amb
