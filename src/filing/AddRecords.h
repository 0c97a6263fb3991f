#pragma once
// The add records the platform writes for the logged-on user as an item is created, filled and
// filed (ACTIVITYLOG types 45, 46 and 47), as the filing's statements take them.
#include <QString>

namespace amb {

struct SharedState;

// The record of a folder's save (its creation), as the statements write the type.
inline constexpr char16_t kFolderCreatedRecord[] = u"45";

// Which of an item's add records a statement takes.
enum class AddRecordTypes {
  // Its save as a folder (45) and its filing into a folder (47): what tells of its own making. The
  // record of an item added into a folder (46) stands on the folder and is left by every filing
  // into it, so it tells nothing of the folder's own making.
  OwnMaking,
  // All three: what the platform wrote as the item was created, filled and filed.
  All,
};

// "TYPIST = (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '<user>')": written by the
// connected library's user.
QString ByConnectedUserSql(const SharedState& state);

// " FROM [OWNER].ACTIVITYLOG WHERE ...": item `docnumber`'s add records of `types` by the connected
// library's user, of any date.
QString AddRecordsSql(const SharedState& state, int docnumber, AddRecordTypes types);

}  // namespace amb
