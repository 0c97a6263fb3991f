#pragma once
// The station's machine-wide claim, held for the whole of a command that takes or clears locks under
// this workstation's name (the run, the folder and workspace tools, the queue's emptying). Another
// copy of the program on this machine works under the same name and would free or take over those
// locks as its own; while one copy holds the claim, the others' commands are refused.
#include <QString>
#include <functional>
#include <optional>

#include "platform/host/StationClaim.h"

namespace amb {

struct SharedState;

class StationCommandClaim {
 public:
  // Takes the claim on `station` for the work `doing` names ("running the queue"). A state without
  // claims (no other copy can be beside it) counts as holding it.
  StationCommandClaim(SharedState& state, QString station, const QString& doing);
  StationCommandClaim(const StationCommandClaim&) = delete;
  StationCommandClaim& operator=(const StationCommandClaim&) = delete;

  bool Taken() const { return !claim_ || claim_->Taken(); }
  bool HeldElsewhere() const {
    return claim_ && claim_->Answer().Outcome == host::ClaimOutcome::HeldElsewhere;
  }
  // Why the claim was not taken, as a sentence without its end: which copy holds it and what it is
  // doing, or why it could not be made.
  QString Refusal() const;

 private:
  SharedState& state_;
  QString station_;
  std::optional<host::ScopedClaim> claim_;
};

// Runs `work` while this workstation holds its claim for the command `command`. Refused, the log and
// a box say why and that the command cannot start, and `work` does not run: false.
bool WhileStationClaimed(SharedState& state, const QString& command, const std::function<void()>& work);

}  // namespace amb
