#pragma once
// The first steps of the client workspace builder in one library: a workspace control record for
// every user that has none, a workspace of the configured name for every user that lacks one, and
// the properties a workspace of that name has lost.
namespace amb {

struct SharedState;
struct BuilderRun;

void CreateControlRecords(SharedState& state, const BuilderRun& run);
void CreateMissingWorkspaces(SharedState& state, const BuilderRun& run);
// Fills run.Users with the users that have the workspace and repairs each workspace whose NAME
// property is missing.
void RepairWorkspaceProperties(SharedState& state, BuilderRun& run);

}  // namespace amb
