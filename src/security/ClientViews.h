#pragma once
// Asks the DM client to show what an operation changed.
namespace amb {

struct SharedState;

// Refreshes all the DM client's views, unless "/RV" is on the command line; a refused request is
// ignored.
void RefreshClientViews(SharedState& state);

}  // namespace amb
