#pragma once
// What a user may do with an item, worked out from the library's rows the way the DM server does:
// an item whose PROFILE.DEFAULT_RIGHTS is 0 is not secured and everyone has 255 on it; otherwise
// the user has the bits that the SECURITY rows of the item give the user, the user's groups
// (PEOPLEGROUPS) and everyone (PERSONORGROUP 0), less the bits that any of them denies (the same
// bits shifted up by 16). Tests state security with it as the users meet it.
#include <QString>
#include <functional>

#include "LibraryFixture.h"

namespace amb::test {

// Access bits.
inline constexpr int kViewProfile = 1;
inline constexpr int kEditProfile = 2;
inline constexpr int kViewDocument = 4;
inline constexpr int kRetrieve = 8;
inline constexpr int kEditDocument = 16;
inline constexpr int kCopy = 32;
inline constexpr int kDelete = 64;
inline constexpr int kControlAccess = 128;

// Runs a statement on one library and gives its rows.
using LibraryQuery = std::function<Rows(const QString& sql)>;

// The rights of `userId` on document `docnumber`; -1 when the user or the item is unknown.
inline int UserRightsOnItem(const LibraryQuery& query, const QString& userId, int docnumber) {
  const Rows person =
      query(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = '%1'").arg(userId));
  const Rows item =
      query(QStringLiteral("SELECT SYSTEM_ID, DEFAULT_RIGHTS FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
                .arg(docnumber));
  if (person.Count() != 1 || item.Count() != 1) return -1;
  if (item.Value(0, 1).toInt() == 0) return 255;
  const Rows rows = query(
      QStringLiteral(
          "SELECT ACCESSRIGHTS FROM DOCSADM.SECURITY "
          "WHERE THING = %1 "
          "AND (PERSONORGROUP = 0 OR PERSONORGROUP = %2 OR PERSONORGROUP IN (SELECT GROUPS_SYSTEM_ID FROM DOCSADM.PEOPLEGROUPS WHERE PEOPLE_SYSTEM_ID = %2))")
          .arg(item.Value(0, 0), person.Value(0, 0)));
  int allow = 0;
  int deny = 0;
  for (size_t i = 0; i < rows.Count(); ++i) {
    const qint64 rights = rows.Value(i).toLongLong();
    allow |= static_cast<int>(rights & 0xFF);
    deny |= static_cast<int>((rights >> 16) & 0xFF);
  }
  return allow & ~deny;
}

}  // namespace amb::test
