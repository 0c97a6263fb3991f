#pragma once
// The main window's "&Configure Rules" entry: it opens the rules editor on the chosen library, and
// keeps the editor loaded (hidden) between uses while the same library is configured.
namespace amb {

class DMMain;
class LookupHandOff;
struct SharedState;

// `lookup` lets the editor pick people and groups; it may be null while no lookup window exists.
void ConnectConfigureEntry(DMMain& window, SharedState& state, LookupHandOff* lookup = nullptr);

}  // namespace amb
