#pragma once
// The mail that tells a user an item was added to one of their workspaces.
#include <QString>

namespace amb {

struct SharedState;

// Sends "New workspace subscription" from the logged-on user's address to `recipient` through the
// library's mail server, when mail is available and both addresses and the server are known. A send
// that fails is logged as a warning with its recipient; it never stops the caller. A notice that went
// whole is never sent again, its answer come or not. A server that let a notice wait out its time limit
// before its end is asked again after a pause: its notices wait until then, in order.
void SendWorkspaceNotice(SharedState& state, const QString& recipient, const QString& kindWord,
                         const QString& workspaceItem, const QString& workspaceName);

// The end of a pass of a run, or of a command: the notices still waiting are tried in order, until a
// server lets one wait out its time limit again (its others are not tried). How many notices through
// each server were not sent, not tried, or sent without the server's answer is logged and said on
// standard error. The outbox is then empty.
void FinishWorkspaceNotices(SharedState& state);

// How long a server that let a notice wait out its timeout is not asked, in milliseconds.
constexpr int kSilentServerPauseMs = 60 * 1000;

}  // namespace amb
