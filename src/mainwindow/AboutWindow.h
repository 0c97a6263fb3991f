#pragma once
// The About box: the splash window shown again over the main window (Help, "&About", F1); it keeps
// the other windows from input while it is open, but nobody waits for it.
class QWidget;

namespace amb {

struct SharedState;

inline constexpr const char* kAboutPrompt = "Press any key to continue";

// Shows the About box over the owner and returns at once; a key or a click closes and deletes it.
void HelpAbout(QWidget& owner, SharedState& state);

// The Help menu's "&About": the About box, passing over any failure in it.
void MNAmbrellisHelp_Click(QWidget& owner, SharedState& state);

}  // namespace amb
