#pragma once
// The matter-code repair of folders, built for a firm whose folder names carry a client and matter
// code ("1234567.000000001 ..." at the start, or "(...)" at the end): folders linked to another
// matter than their code names are linked to that matter, and so are their direct sub-folders; then
// the running user's folders parked on the holding matter move to their client's first matter.
namespace amb {

struct SharedState;

// Works in the connected library without asking; ends with a box of the number of profiles updated.
void NorvickMatterCleanup(SharedState& state);

}  // namespace amb
