#pragma once
// "Remove Rules and Settings": deletes the system's rows (master key 'AMBRELLIS') from the settings
// table of a chosen library and closes the program; rows of other programs, the table and the
// queue stay.
#include <functional>

namespace amb {

struct SharedState;

// What the command asks of the main window.
struct RulesRemovalWindow {
  std::function<void()> ClearRulesTree;  // removes every node of "TVRules"
  // Closes the main window as the user would; true when the close was refused (a run was asked to
  // stop, or the loop delay ended) and the program goes on.
  std::function<bool()> Unload;
};

// The handler of "MNAmbrellisRemoveRules".
void MNAmbrellisRemoveRules_Click(SharedState& state, const RulesRemovalWindow& window);

}  // namespace amb
