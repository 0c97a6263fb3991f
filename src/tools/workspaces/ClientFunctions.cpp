/*
 * Maps the program's client name to a client-specific clean-up and runs it from the custom menu
 * handler. ClientFunctionFor picks the function from the name, and ClientFunctionCaption gives the
 * title that serves as the station claim caption. ClientCleanupServices fills the ClientCleanups
 * slots, and MNCustom_Click dispatches through those slots by way of RunCleanup.
 */
#include "tools/workspaces/ClientFunctions.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StationCommandClaim.h"
#include "tools/workspaces/ClientWorkspaceBuilder.h"
#include "tools/workspaces/LocalMattersCleanup.h"
#include "tools/workspaces/MatterCodeRepair.h"

namespace amb {

namespace {

void RunCleanup(SharedState& state, const std::function<void(SharedState&)>& cleanup, const char* name,
                ClientFunction function) {
  // An empty slot only logs a warning, and the clean-up is skipped.
  if (!cleanup) {
    WriteLog(state, QStringLiteral("Warning: %1 is not available").arg(QLatin1String(name)));
    return;
  }
  // The clean-ups sort workspaces and mark libraries under this station's name.
  WhileStationClaimed(state, ClientFunctionCaption(function), [&] { cleanup(state); });
}

}  // namespace

bool IsInHouseClient(const QString& clientName) {
  const QString client = clientName.toUpper();
  return client.startsWith(kInHouseShortId) || client.startsWith(kInHouseLongId);
}

ClientFunction ClientFunctionFor(const QString& clientName) {
  const QString client = clientName.toUpper();
  // The in-house test comes first, so an in-house name that also contains a client word still gets
  // Choice. Among the other tests the order decides: a name holding both VARDO and MORVEL gives
  // Vardo.
  if (IsInHouseClient(client)) return ClientFunction::Choice;
  if (client.contains(QLatin1String("VARDO"))) return ClientFunction::Vardo;
  if (client.contains(QLatin1String("MORVEL"))) return ClientFunction::Morvel;
  if (client.contains(QLatin1String("NORVICK"))) return ClientFunction::Norvick;
  return ClientFunction::None;
}

QString ClientFunctionCaption(ClientFunction function) {
  switch (function) {
    case ClientFunction::Choice:
      return QStringLiteral("Client functions");
    case ClientFunction::Vardo:
      return QStringLiteral("Vardo Workspace Cleanup");
    case ClientFunction::Morvel:
      return QStringLiteral("Morvel Kestrin Workspace Cleanup");
    case ClientFunction::Norvick:
      return QStringLiteral("Norvick Matter Cleanup");
    // None has no caption, so an empty string is returned.
    case ClientFunction::None:
      break;
  }
  return {};
}

ClientCleanups ClientCleanupServices() {
  ClientCleanups cleanups;
  // Each slot is bound to the matching clean-up function, so RunCleanup finds every slot filled
  // when this set is used.
  cleanups.VardoWorkspaces = VardoWorkspaces;
  cleanups.MorvelWSCleanup = MorvelWSCleanup;
  cleanups.NorvickMatterCleanup = NorvickMatterCleanup;
  return cleanups;
}

void MNCustom_Click(SharedState& state, const ClientCleanups& cleanups) {
  Skippable([&] {
    switch (ClientFunctionFor(state.Program.ClientName)) {
      case ClientFunction::Choice:
        // For an in-house client the user chooses: Yes runs the Morvel clean-up, and any other
        // answer runs Vardo.
        if (ShowMessage(state,
                        QStringLiteral("Do you want to perform the Morvel cleanup (Yes) or the Vardo cleanup "
                                       "(No)?"),
                        BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes)
          RunCleanup(state, cleanups.MorvelWSCleanup, "MorvelWSCleanup", ClientFunction::Morvel);
        else
          RunCleanup(state, cleanups.VardoWorkspaces, "VardoWorkspaces", ClientFunction::Vardo);
        break;
      case ClientFunction::Vardo:
        RunCleanup(state, cleanups.VardoWorkspaces, "VardoWorkspaces", ClientFunction::Vardo);
        break;
      case ClientFunction::Morvel:
        RunCleanup(state, cleanups.MorvelWSCleanup, "MorvelWSCleanup", ClientFunction::Morvel);
        break;
      case ClientFunction::Norvick:
        RunCleanup(state, cleanups.NorvickMatterCleanup, "NorvickMatterCleanup", ClientFunction::Norvick);
        break;
      // A name that matches no client does nothing.
      case ClientFunction::None:
        break;
    }
  });
}

}  // namespace amb
