#pragma once
// Matter folders whose workspace items lost their item row and left only property rows behind:
// each goes back into the workspaces of the users who wrote or typed the matter's documents, and
// the left-over rows go.
#include <QString>

namespace amb {

struct SharedState;
struct BuilderRun;

// The client and matter codes of a matter folder's name: what stands in the first brackets (or
// before the first "]"), split at its first point. Both empty when the name holds no such code.
struct MatterCodes {
  QString Client;
  QString Matter;
};
MatterCodes ReadMatterCodes(const QString& itemText);

// In the library in hand, with the users that have the configured workspace (run.Users).
void RestoreUnattachedFolders(SharedState& state, BuilderRun& run);

}  // namespace amb
