#pragma once
// Starting the DM session: the client's browser object, the application object, the log-on, the
// session's libraries and the connection of the current library.
namespace amb {

struct SharedState;

// True when the session is logged on and its current library is connected. False after the
// failing step's error line and its critical box (shown whatever "Display Errors" says).
bool StartFusion(SharedState& state);

}  // namespace amb
