#pragma once
// Rewriting an item's SECURITY rows so that a failure at any statement leaves the item safe. There
// is no transaction to lean on, so the order carries it: every trustee to keep gets its row first
// (denials before grants), rows of trustees that go are removed after that (grants before denials),
// and document security is switched on last. Nobody then holds, between two statements, more than
// the old or the new security gives, and nobody who keeps access loses it on the way.
#include <QString>
#include <optional>
#include <vector>

namespace amb {

struct SharedState;

enum class TrusteeKind { Person, Group, Everyone };

// A trustee the item is to hold, by name as the library knows it (Everyone is PERSONORGROUP 0).
struct TrusteeGrant {
  TrusteeKind Kind = TrusteeKind::Person;
  QString Name;
  qint64 Rights = 0;
};

// A SECURITY row the item holds now.
struct HeldTrustee {
  int PersonOrGroup = 0;
  QString UserId;   // set when the row is a person's
  QString GroupId;  // set when the row is a group's
  qint64 Rights = 0;
};

// The item's rows; nothing when they cannot be read.
std::optional<std::vector<HeldTrustee>> ReadHeldTrustees(SharedState& state, int itemKey);

// The row belongs to the trustee the grant names.
bool GrantCovers(const TrusteeGrant& grant, const HeldTrustee& row);

// Gives one grant per trustee, the last one given for a trustee winning, in first-seen order.
std::vector<TrusteeGrant> OneGrantPerTrustee(const std::vector<TrusteeGrant>& grants);

// The rows that no grant keeps.
std::vector<HeldTrustee> RowsToRemove(const std::vector<HeldTrustee>& held,
                                      const std::vector<TrusteeGrant>& grants);

struct TrusteeRewrite {
  bool Complete = false;  // every statement ran; false stops at the first that failed
  int RowsChanged = 0;    // rows the grants wrote, and rows found holding a grant's rights already
  // The item's rows as the statements left them, when Complete. A row added for a person or a
  // group carries its name only: its PersonOrGroup is unknown (-1).
  std::vector<HeldTrustee> Held;
};

// What an earlier step of the same filing left on the item, so that the next step need not read it
// back: the rows are those of `ItemKey` in `Library` as that step wrote them, with document security
// switched on by it. Valid only for the step that follows at once, with nothing written between.
struct KnownTrustees {
  bool Valid = false;
  QString Library;
  int ItemKey = 0;
  std::vector<HeldTrustee> Rows;
};

// Writes the grants, then removes the rows, each change audited against the item's document number.
// `held` are the item's rows as read before: a grant they already hold is neither written nor
// audited.
TrusteeRewrite RewriteTrustees(SharedState& state, int itemKey, int docnumber,
                               const std::vector<TrusteeGrant>& grants, const std::vector<HeldTrustee>& held,
                               const std::vector<HeldTrustee>& removals);

// The condition that lets a trustee row of the item be written only while the item's profile stands,
// read in the same statement that writes it: a removal of the item that comes first leaves nothing.
QString WhileItemStands(int itemKey);

// The rest of an insert (after its column list) that gives Everyone `rights` on the item while the
// item's profile stands.
QString EveryoneRowSql(int itemKey, qint64 rights);

// Deletes the trustee rows of an item whose profile is gone (none while it stands). True when the
// statement ran.
bool RemoveTrusteesOfRemovedItem(SharedState& state, int itemKey);

// Switches document security on (with the link to itself and reason 98 where the library has the
// columns). True when the statement ran; when the item is gone by then, its trustee rows go too.
bool EnableDocumentSecurity(SharedState& state, int itemKey);

// Logs that the document's security was left unfinished (switched off); false, for the caller to
// return.
bool SecurityUnfinished(SharedState& state, int docnumber);

}  // namespace amb
