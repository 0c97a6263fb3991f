#include "filing/HalfMadeFolder.h"

#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

constexpr int kFolderCreated = 45;
constexpr int kItemFiled = 47;

QString UserCondition(const SharedState& state) {
  return QStringLiteral("TYPIST = (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '%1')")
      .arg(FixSQLText(ConnectedUserId(state)));
}

}  // namespace

QString CreationRecordCountSql(const SharedState& state) {
  return QStringLiteral(
             "(SELECT COUNT(*) FROM [OWNER].ACTIVITYLOG A WHERE A.DOCNUMBER = F.DOCNUMBER AND A.ACTIVITY_TYPE = %1 AND A.%2)")
      .arg(kFolderCreated)
      .arg(UserCondition(state));
}

QString FoldersWithCreationRecordSql(const SharedState& state) {
  return QStringLiteral("(SELECT A.DOCNUMBER FROM [OWNER].ACTIVITYLOG A WHERE A.ACTIVITY_TYPE = %1 AND A.%2)")
      .arg(kFolderCreated)
      .arg(UserCondition(state));
}

bool ClearCreationRecords(SharedState& state, int folder) {
  const bool cleared =
      RunSQL(state,
             QStringLiteral("DELETE FROM [OWNER].ACTIVITYLOG WHERE DOCNUMBER = %1 AND ACTIVITY_TYPE = %2 "
                            "AND %3")
                 .arg(folder)
                 .arg(kFolderCreated)
                 .arg(UserCondition(state))) &&
      !SqlFailed(state);
  ReleaseSqlResults(state);
  return cleared;
}

QString OwnAddRecordsSql(const SharedState& state, int docnumber) {
  return QStringLiteral(" FROM [OWNER].ACTIVITYLOG WHERE DOCNUMBER = %1 AND ACTIVITY_TYPE IN (%2, %3) AND %4")
      .arg(docnumber)
      .arg(kFolderCreated)
      .arg(kItemFiled)
      .arg(UserCondition(state));
}

}  // namespace amb
