/*
 * Asks the DM client to refresh all its views, unless the command line has "/RV" or the session
 * has no DM client, through Skippable.
 */
#include "security/ClientViews.h"

#include "common/SharedState.h"
#include "common/Skippable.h"
#include "platform/dm/DmClient.h"

namespace amb {

void RefreshClientViews(SharedState& state) {
  if (state.Program.CommandLine.contains(QLatin1String("/RV"), Qt::CaseInsensitive) || !state.Session.Dm)
    return;
  Skippable([&] {
    if (const dm::DmClientCommandsPtr commands = state.Session.Dm->ClientCommands())
      commands->RunCommand(QString(), QString(), dm::kRefreshAllViews, 0, nullptr);
  });
}

}  // namespace amb
