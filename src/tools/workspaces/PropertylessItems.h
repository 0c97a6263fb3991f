#pragma once
// Items of the configured workspaces that have lost all their property rows: each gets its
// properties back from the one folder of the folder library that carries its name, or goes when no
// folder, or more than one, does. Then every workspace of the run's users is put in order.
namespace amb {

struct SharedState;
struct BuilderRun;

// In the library in hand, which is connected again at the end (unless the folder library could not
// be connected, when nothing was changed).
void RepairPropertylessItems(SharedState& state, const BuilderRun& run);

}  // namespace amb
