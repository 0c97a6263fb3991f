#pragma once
// At the rule's author and typist workspace levels: the level's folder, and a quick search where the
// rule asks for one, into the workspaces of the users concerned.
#include "engine/pipeline/StageEnd.h"

namespace amb {

struct SharedState;
struct DocumentRun;

// Runs after the level's folder was found and its profile updated; EndDocument when the document's
// library cannot be connected, or when another workstation held a user's workspace for too long
// (FilingDeferred set: the document waits for a later pass).
StageEnd WorkspaceStep(SharedState& state, DocumentRun& doc, int level);

}  // namespace amb
