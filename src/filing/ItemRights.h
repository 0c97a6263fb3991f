#pragma once
// The logged-on user's rights as filing checks them: the user properties of a library, and what the
// platform says the user may do with one profile (a document, or a folder seen as a profile).
#include <QString>

#include "common/library/UserPropertyGrants.h"
#include "platform/dm/DmDocuments.h"

namespace amb {

struct SharedState;

enum class ProfileRights {
  NotSecured,    // "$DEFAULT_RIGHTS" reads 0: everyone may work with the profile
  Sufficient,    // the user may modify the profile
  Insufficient,  // the user may not
  Unknown,       // the platform could not tell: treated as a refusal
  Unreadable,    // the platform failed while reading them: a refusal wherever the rights are asked
};

// Shows "Checking rights for <user> to <kind> #<n>" and logs the verdict, with the user id of the
// profile's own library. `kind` is "document" or "folder".
ProfileRights CheckProfileRights(SharedState& state, const dm::DmProfilePtr& profile, const QString& kind);

// What `trustees` let `user` do, logged with `item` as the line names it ("document #5", "Folder #7"):
// "User <user> appears to have sufficient rights to <item>", or the error that the rights could not
// be determined or do not allow a change.
ProfileRights JudgeRights(SharedState& state, const dm::DmTrusteesPtr& trustees, const QString& user,
                          const QString& item);

inline bool RightsAllow(ProfileRights rights) {
  return rights == ProfileRights::NotSecured || rights == ProfileRights::Sufficient;
}

}  // namespace amb
