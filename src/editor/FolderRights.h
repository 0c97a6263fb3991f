#pragma once
// Whether the logged-on user may manage folders in the connected library, which configuring and
// saving rules require.
namespace amb {

struct SharedState;

// Supervisors always may. Otherwise both folder properties decide: a property the library does not
// have refuses; one that holds no value refuses only when `unsetRefuses`.
bool MayManageFolders(SharedState& state, bool unsetRefuses);

}  // namespace amb
