#pragma once
// The main window's "&Configure Rules" entry: it opens the rules editor on the chosen library, and
// keeps the editor loaded (hidden) between uses while the same library is configured.
#include <functional>

namespace amb {

class DMMain;
class LookupHandOff;
struct SharedState;

// Closes the rules editor when it is loaded (also hidden after an earlier use) without its exit
// question; its next use loads it afresh. Nothing happens while no editor is loaded.
using EditorUnloader = std::function<void()>;

// `lookup` lets the editor pick people and groups; it may be null while no lookup window exists.
EditorUnloader ConnectConfigureEntry(DMMain& window, SharedState& state, LookupHandOff* lookup = nullptr);

}  // namespace amb
