#pragma once
// The first steps of the client workspace builder in one library: a workspace control record for
// every user that has none, a workspace of the configured name for every user that lacks one, and
// the properties a workspace of that name has lost.
#include <QString>

namespace amb {

struct SharedState;
struct BuilderRun;

// Each counts in run.Failures the records and workspaces it could not make whole.
void CreateControlRecords(SharedState& state, BuilderRun& run);
void CreateMissingWorkspaces(SharedState& state, BuilderRun& run);
// Fills run.Users with the users that have the workspace and gives each workspace node the
// property rows it lacks.
void RepairWorkspaceProperties(SharedState& state, BuilderRun& run);

// The workspace node's name: "WS-" and the whole workspace name.
QString WorkspaceNodeName(const QString& workspace);
// REGISTRY.NAME holds 64 places; the node's name, as its literal stores it, counted in UTF-16 units
// as the engine that counts most places for a text does.
inline constexpr int kRegistryNameLength = 64;
bool WorkspaceNodeNameFits(const QString& workspace);

}  // namespace amb
