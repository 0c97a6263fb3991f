#pragma once
// The mail that tells a user an item was added to one of their workspaces.
#include <QString>

namespace amb {

struct SharedState;

// Sends "New workspace subscription" from the logged-on user's address to `recipient` through the
// library's mail server, when mail is available and both addresses and the server are known. A send
// that fails is logged as a warning; it never stops the caller.
void SendWorkspaceNotice(SharedState& state, const QString& recipient, const QString& kindWord,
                         const QString& workspaceItem, const QString& workspaceName);

}  // namespace amb
