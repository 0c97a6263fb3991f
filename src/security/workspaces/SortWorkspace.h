#pragma once
// Numbers a registry workspace's items 1, 2, 3 ... in the order of their names.
namespace amb {

struct SharedState;

// Renumbers the ORDERNUMBER properties of the items of workspace node workspaceSid in the connected
// library, writing only the numbers that change; checks once that no item came or went meanwhile.
// False only after an unexpected failure.
bool SortWorkspace(SharedState& state, int workspaceSid);

}  // namespace amb
