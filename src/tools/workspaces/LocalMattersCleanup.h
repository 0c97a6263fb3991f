#pragma once
// The local-matters workspace clean-up, built for a firm whose users keep a workspace
// "**Local Matters": its items that open something in another library than the workspace's own are
// listed, and taken out after the administrator agrees, or written to the log instead.
#include <QString>

namespace amb {

struct SharedState;

inline const QString kLocalMattersWorkspace = QStringLiteral("**Local Matters");

// Asks for the library; the library connected before is connected again at the end.
void VardoWorkspaces(SharedState& state);

}  // namespace amb
