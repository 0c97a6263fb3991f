#pragma once
// The first steps of the client workspace builder in one library: a workspace control record for
// every user that has none, a workspace of the configured name for every user that lacks one, and
// the properties a workspace of that name has lost.
#include <QString>

#include "platform/dm/EngineText.h"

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
// REGISTRY.NAME holds 64 places, counted as the library's engine counts them.
inline constexpr int kRegistryNameLength = 64;
// How the workspace name is too long for its node's name, as its literal stores it, in a library
// counting in `units` (see LongerThanColumn); empty when the node's name fits.
QString WorkspaceNameTooLong(const QString& workspace, dm::ColumnUnits units);

}  // namespace amb
