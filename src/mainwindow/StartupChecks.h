#pragma once
// What start-up checks once the session is up: the user's rights in the current library and the
// menu entries kept for particular client firms (chosen by ClientName).
#include <QString>

namespace amb {

struct SharedState;

// Counts the user's groups with universal access of at least 191 in the connected library. With
// none and "DOCS_SUPERVISORS" (exactly) as primary group, that group's universal access is raised
// to 255 once and counted again; still none: a warning box, and the start goes on. Returns the
// last count.
int CheckUserRights(SharedState& state);

// "Set folder doctypes" is offered to the one client it was built for.
void ShowFolderDocTypesEntry(SharedState& state);
// The client functions entry "MNCustom": its caption, and shown only for a client that has one.
void ShowClientFunctionsEntry(SharedState& state);

}  // namespace amb
