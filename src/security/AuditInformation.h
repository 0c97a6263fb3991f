#pragma once
// Audit rows for changes of security: written only into libraries that carry the audit tables
// (TREL_AUDIT_SEC marks them), one INSERT ... SELECT per change.
#include <QDateTime>
#include <QString>

namespace amb {

struct SharedState;

// What changed.
enum AuditKind : int {
  AuditGroupMembership = 1,  // TREL_AUDIT_PG
  AuditItemSecurity = 2,     // TREL_AUDIT_SEC
  AuditTrelWall = 3,         // TREL_AUDIT_TRELWALL
};

// Actions of an item-security row: every trustee removed, one removed, one added.
inline constexpr int kAuditAllRemoved = -2;
inline constexpr int kAuditRemoved = -1;
inline constexpr int kAuditAdded = 1;
// PersonOrGroup when Names names the trustee: a person by USER_ID, a group by GROUP_ID.
inline constexpr int kAuditPersonByName = -1;
inline constexpr int kAuditGroupByName = -2;

// Records one change. False when the library has no audit tables, for an unknown kind, when a name
// or item cannot be resolved, or on an unexpected failure. A removal must be recorded before the
// caller deletes the rows (their current rights are read); an addition after the row is written.
// The connected library is the same on return.
bool AddAuditInformation(SharedState& state, int auditKind, int action, int personOrGroup, int accessRights,
                         int itemNumber, const QString& names);

// The AUDIT_DATE literal for a moment, spelled the same whatever the machine's locale.
QString AuditDateLiteral(const QDateTime& moment, int databaseEngine);

}  // namespace amb
