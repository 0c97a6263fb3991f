#include "common/StationCommandClaim.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/QueueItem.h"

namespace amb {

namespace {

// The holder text comes from a file any user of the machine may write: it is cut here on whole
// characters, and escaped once, by the log or standard error that writes it.
constexpr int kLongestShownHolder = 160;

QString ShownHolder(const QString& holder) {
  if (holder.isEmpty()) return QStringLiteral("its holder is not named");
  const QString shown = LeftCharacters(holder, kLongestShownHolder);
  return shown.size() < holder.size() ? shown + QStringLiteral("...") : shown;
}

}  // namespace

StationCommandClaim::StationCommandClaim(SharedState& state, QString station, const QString& doing)
    : state_(state), station_(std::move(station)) {
  if (!state_.Claims) return;
  const bool heldAlready = state_.Claims->Holds(station_);
  claim_.emplace(*state_.Claims, station_, doing);
  // Whoever reads the log learns where the copies of this machine meet, verbose or not.
  if (claim_->Taken() && !heldAlready)
    WriteLogAlways(state_, QStringLiteral("Claimed station %1 in %2").arg(station_, state_.Claims->Folder()));
}

QString StationCommandClaim::Refusal() const {
  if (Taken()) return {};
  const host::ClaimAnswer& answer = claim_->Answer();
  if (answer.Outcome == host::ClaimOutcome::HeldElsewhere)
    return QStringLiteral("Another copy of %1 is working as station %2 on this machine (%3)")
        .arg(kProductName, station_, ShownHolder(answer.Detail));
  return QStringLiteral("Unable to claim station %1 in %2 (%3)")
      .arg(station_, state_.Claims->Folder(), answer.Detail);
}

bool WhileStationClaimed(SharedState& state, const QString& command, const std::function<void()>& work) {
  const StationCommandClaim claim(state, StationName(state), QStringLiteral("running ") + command);
  if (!claim.Taken()) {
    const QString text = QStringLiteral("Error: %1 - %2 cannot start").arg(claim.Refusal(), command);
    LogWithDash(state, text);
    ShowMessage(state, text, BoxIcon::Exclamation);
    return false;
  }
  work();
  return true;
}

}  // namespace amb
