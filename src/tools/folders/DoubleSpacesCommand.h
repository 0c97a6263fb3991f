#pragma once
// "Remove Duplicate Spaces": in a library the user chooses, runs of blanks in folder profile names
// and in the display names of folder links are collapsed; a box tells how many rows changed.
namespace amb {

struct SharedState;

// False when the session guard fails, no library is connected or the library choice is
// cancelled; True once the closing box was shown.
bool RemoveDupSpaces(SharedState& state);

// The handler of the menu entry "MNRemoveDupSpaces".
void MNRemoveDupSpaces_Click(SharedState& state);

}  // namespace amb
