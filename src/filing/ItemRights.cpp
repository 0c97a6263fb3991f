/*
 * Decides whether the logged-on user may modify one profile. CheckProfileRights labels the item
 * from `kind` and the profile number, and takes a "$DEFAULT_RIGHTS" column reading 0 as unsecured.
 * Otherwise it hands the profile's trustees to JudgeRights, which asks them for the user's
 * effective rights and logs the verdict.
 */
#include "filing/ItemRights.h"

#include <QStringBuilder>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/SessionGuard.h"

namespace amb {

// Every read is guarded, so a null profile still gets a verdict. The user is empty and the item is
// "<kind> #0". With no columns and null trustees, JudgeRights logs an error and returns Unknown.
ProfileRights CheckProfileRights(SharedState& state, const dm::DmProfilePtr& profile, const QString& kind) {
  const dm::DmLibraryPtr library = IsSet(profile) ? profile->Library() : nullptr;
  const QString user = IsSet(library) ? library->UserId() : QString();
  const int number = IsSet(profile) ? profile->Number() : 0;
  const QString item = kind % u" #" % QString::number(number);
  ShowStatus(state, u"Checking rights for " % user % u" to " % item);
  WriteLog(state, DashLine());

  const dm::DmColumnsPtr columns = IsSet(profile) ? profile->Columns() : nullptr;
  const dm::DmColumnPtr defaultRights = columns ? columns->Item(QStringLiteral("$DEFAULT_RIGHTS")) : nullptr;
  if (defaultRights && Val(defaultRights->ValueAsText()) == 0) {
    QString capitalised = item;
    // The item always starts with `kind` and always contains " #", so index 0 exists. For example,
    // "folder #7" is logged as "Folder #7".
    capitalised[0] = capitalised[0].toUpper();
    WriteLog(state, capitalised % u" is not secured");
    return ProfileRights::NotSecured;
  }
  return JudgeRights(state, IsSet(profile) ? profile->Trustees() : nullptr, user, item);
}

ProfileRights JudgeRights(SharedState& state, const dm::DmTrusteesPtr& trustees, const QString& user,
                          const QString& item) {
  dm::DmRightsPtr rights;
  // Stays true only when the lambda stops before its last line, which separates a failed read from
  // trustees that gave no rights.
  bool failed = true;
  Skippable([&] {
    if (trustees) rights = trustees->EffectiveRights(user);
    failed = false;
  });
  if (!IsSet(rights)) {
    WriteLog(state, QStringLiteral("Error: Unable to determine rights for %1 to %2").arg(user, item));
    // Null trustees or an unset result give Unknown; a read interrupted inside EffectiveRights
    // gives Unreadable.
    return failed ? ProfileRights::Unreadable : ProfileRights::Unknown;
  }
  if (rights->MayModify()) {
    WriteLog(state, u"User " % user % u" appears to have sufficient rights to " % item);
    return ProfileRights::Sufficient;
  }
  WriteLog(state, QStringLiteral("Error: User %1 has insufficient rights to %2").arg(user, item));
  return ProfileRights::Insufficient;
}

}  // namespace amb
