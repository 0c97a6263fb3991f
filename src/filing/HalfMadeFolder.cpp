#include "filing/HalfMadeFolder.h"

#include <QStringBuilder>

#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

// The activity types, as the statements write them.
constexpr char16_t kFolderCreated[] = u"45";
constexpr char16_t kItemFiled[] = u"47";

QString UserCondition(const SharedState& state) {
  return u"TYPIST = (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '" %
         FixSQLText(ConnectedUserId(state)) % u"')";
}

}  // namespace

QString CreationRecordCountSql(const SharedState& state) {
  return u"(SELECT COUNT(*) FROM [OWNER].ACTIVITYLOG A WHERE A.DOCNUMBER = F.DOCNUMBER AND A.ACTIVITY_TYPE = " %
         QStringView(kFolderCreated) % u" AND A." % UserCondition(state) % u')';
}

QString FoldersWithCreationRecordSql(const SharedState& state) {
  return u"(SELECT A.DOCNUMBER FROM [OWNER].ACTIVITYLOG A WHERE A.ACTIVITY_TYPE = " %
         QStringView(kFolderCreated) % u" AND A." % UserCondition(state) % u')';
}

bool ClearCreationRecords(SharedState& state, int folder) {
  const bool cleared = RunSQL(state, u"DELETE FROM [OWNER].ACTIVITYLOG WHERE DOCNUMBER = " %
                                         QString::number(folder) % u" AND ACTIVITY_TYPE = " %
                                         QStringView(kFolderCreated) % u" AND " % UserCondition(state)) &&
                       !SqlFailed(state);
  ReleaseSqlResults(state);
  return cleared;
}

QString OwnAddRecordsSql(const SharedState& state, int docnumber) {
  return u" FROM [OWNER].ACTIVITYLOG WHERE DOCNUMBER = " % QString::number(docnumber) %
         u" AND ACTIVITY_TYPE IN (" % QStringView(kFolderCreated) % u", " % QStringView(kItemFiled) %
         u") AND " % UserCondition(state);
}

}  // namespace amb
