#pragma once
// The client workspace builder: in each chosen library, every user that may log on gets a workspace
// of one configured name; lost workspace properties and item properties are written again, and
// matter folders whose workspace items were lost go back into the workspaces of the matter's users.
// A marker row in the queue table keeps a second computer out of a library while the builder works
// in it.
namespace amb {

struct SharedState;

// Asks for the libraries, the workspace name and the folder library, works every library and
// reports at the end; puts the connected library, the captions and the pointer back.
void MorvelWSCleanup(SharedState& state);

}  // namespace amb
