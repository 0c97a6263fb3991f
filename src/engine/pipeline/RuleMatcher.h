#pragma once
// Which folder rules of a library apply to one document: the rules are tried from the last loaded
// to the first, their criteria filled with the document's values and tested.
#include <QString>

namespace amb {

struct SharedState;

// The number of matched rules (0 when none, when there are no rules or the library cannot be
// connected; -1 when the matching failed on the way, the error block logged); their numbers are
// left in MatchedRules, highest first. The connected library at the call is connected again on
// return.
int GetRules(SharedState& state, int Docnumber, const QString& Document_Library);

}  // namespace amb
