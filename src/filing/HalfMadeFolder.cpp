/*
 * Builds SQL fragments over ACTIVITYLOG that find folder-creation records by the logged-on user,
 * one counting them per folder F and one listing their documents, and deletes one folder's
 * records.
 */
#include "filing/HalfMadeFolder.h"

#include <QStringBuilder>

#include "common/SharedState.h"
#include "common/sql/SqlRunner.h"
#include "filing/AddRecords.h"

namespace amb {

QString CreationRecordCountSql(const SharedState& state) {
  return u"(SELECT COUNT(*) FROM [OWNER].ACTIVITYLOG A WHERE A.DOCNUMBER = F.DOCNUMBER AND A.ACTIVITY_TYPE = " %
         QStringView(kFolderCreatedRecord) % u" AND A." % ByConnectedUserSql(state) % u')';
}

QString FoldersWithCreationRecordSql(const SharedState& state) {
  return u"(SELECT A.DOCNUMBER FROM [OWNER].ACTIVITYLOG A WHERE A.ACTIVITY_TYPE = " %
         QStringView(kFolderCreatedRecord) % u" AND A." % ByConnectedUserSql(state) % u')';
}

bool ClearCreationRecords(SharedState& state, int folder) {
  // True only when the delete ran and SqlFailed reports no error; the results are released on both
  // outcomes.
  const bool cleared =
      RunSQL(state, u"DELETE FROM [OWNER].ACTIVITYLOG WHERE DOCNUMBER = " % QString::number(folder) %
                        u" AND ACTIVITY_TYPE = " % QStringView(kFolderCreatedRecord) % u" AND " %
                        ByConnectedUserSql(state)) &&
      !SqlFailed(state);
  ReleaseSqlResults(state);
  return cleared;
}

}  // namespace amb
