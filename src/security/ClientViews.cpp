#include "security/ClientViews.h"

#include "common/SharedState.h"
#include "platform/dm/DmClient.h"

namespace amb {

void RefreshClientViews(SharedState& state) {
  if (state.Program.CommandLine.toUpper().contains(QLatin1String("/RV")) || !state.Session.Dm) return;
  if (const dm::DmClientCommandsPtr commands = state.Session.Dm->ClientCommands())
    commands->RunCommand(QString(), QString(), dm::kRefreshAllViews, 0, nullptr);
}

}  // namespace amb
