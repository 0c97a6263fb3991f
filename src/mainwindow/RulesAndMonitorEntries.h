#pragma once
// The main window's "&Export Rules", "&Import Rules" and "DOCSADM Information" entries.
namespace amb {

class DMMain;
struct SharedState;

// Connects the three entries to their commands; each command shows the busy pointer while it works.
void ConnectRulesAndMonitorEntries(DMMain& window, SharedState& state);

}  // namespace amb
