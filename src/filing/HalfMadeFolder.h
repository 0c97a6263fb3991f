#pragma once
// A folder that a creation saved and never finished. The platform records the save of a folder as
// an add record (activity type 45) by the logged-on user, and a creation clears it only at its end,
// after the folder's security: such a record left on a folder tells of a creation that stopped (a
// run that was ended, a removal that failed) and left the folder without all of its security.
// Another workstation may be creating that folder right now, so a half-made folder is finished only
// under its place's folder-creation lock, and what tells it half-made is read again there.
#include <QString>

namespace amb {

struct SharedState;

// The select-list expression that counts a folder's creation records by the logged-on user, for a
// statement over the connected library's FOLDER table as F.
QString CreationRecordCountSql(const SharedState& state);

// "(SELECT A.DOCNUMBER ...)": the items that hold a creation record by the logged-on user, found
// through the set-up's index on ACTIVITYLOG by type and user. A creation clears its records at its
// end, so these are the few folders that creations left, however many the library holds.
QString FoldersWithCreationRecordSql(const SharedState& state);

// The folder's creation records of any date taken out of the connected library; false when the
// statement failed.
bool ClearCreationRecords(SharedState& state, int folder);

}  // namespace amb
