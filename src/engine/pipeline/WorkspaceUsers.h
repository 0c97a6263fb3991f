#pragma once
// The users a template level's value links to, collected into the rule's workspace user list for
// the author workspace level: people and groups named in the value's row, people a link table
// assigns to it, and the members of the rule's workspace group.
#include <QString>

namespace amb {

struct SharedState;
struct DocumentRun;

// One link of a column token, as it stands after its value was read.
struct TokenLink {
  QString Item;  // the part of the token not yet followed
  QString Table;
  QString Column;
  QString Value;
  QString Lookup;  // the key the value was read by
};

void CollectLinkedUsers(SharedState& state, DocumentRun& doc, const TokenLink& link);

}  // namespace amb
