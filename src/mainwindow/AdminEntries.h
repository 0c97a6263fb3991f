#pragma once
// The main window's entries of the administration windows: "Set Subscription &Forms", "Set &Proxy
// Users", "&Display Pending Rows" (Tools), "Display Current DM Settings" (Help) and "Display rule
// parameters" (the rules tree's pop-up menu).
namespace amb {

class DMMain;
struct SharedState;

void ConnectAdminEntries(DMMain& window, SharedState& state);

}  // namespace amb
