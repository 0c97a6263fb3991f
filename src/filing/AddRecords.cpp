/*
 * Builds the SQL text that selects an item's ACTIVITYLOG add records written by the connected
 * library's user, limited to the record types the caller asks for.
 */
#include "filing/AddRecords.h"

#include <QStringBuilder>

#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"

namespace amb {

QString ByConnectedUserSql(const SharedState& state) {
  return u"TYPIST = (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '" %
         FixSQLText(ConnectedUserId(state)) % u"')";
}

QString AddRecordsSql(const SharedState& state, int docnumber, AddRecordTypes types) {
  // Any value other than All, here OwnMaking, leaves out type 46.
  const QStringView listed = types == AddRecordTypes::All ? u"45, 46, 47" : u"45, 47";
  return u" FROM [OWNER].ACTIVITYLOG WHERE DOCNUMBER = " % QString::number(docnumber) %
         u" AND ACTIVITY_TYPE IN (" % listed % u") AND " % ByConnectedUserSql(state);
}

}  // namespace amb
