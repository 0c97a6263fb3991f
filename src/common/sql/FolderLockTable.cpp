#include "common/sql/FolderLockTable.h"

#include "common/SharedState.h"
#include "common/library/LibraryCache.h"
#include "common/library/QueueItem.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

QStringList FolderLockTableStatements(int engine) {
  // Names are cut to 128 characters before they are stored; an Oracle length counts bytes.
  const QString create =
      dm::IsOracleVendor(engine)
          ? QStringLiteral(
                "CREATE TABLE [OWNER].%1 (PARENT_LIBRARY VARCHAR2(64) NOT NULL, PARENT NUMBER NOT NULL, "
                "FOLDER_LIBRARY VARCHAR2(64) NOT NULL, FOLDER_NAME VARCHAR2(512) NOT NULL, "
                "LOCKED_BY VARCHAR2(32) NULL, LOCK_TIME DATE NULL)")
          : QStringLiteral(
                "CREATE TABLE [OWNER].%1 (PARENT_LIBRARY VARCHAR(64) NOT NULL, PARENT INT NOT NULL, "
                "FOLDER_LIBRARY VARCHAR(64) NOT NULL, FOLDER_NAME VARCHAR(255) NOT NULL, "
                "LOCKED_BY VARCHAR(32) NULL, LOCK_TIME DATETIME NULL)");
  return {
      create.arg(kFolderLockTable),
      QStringLiteral(
          "CREATE UNIQUE INDEX %1_KEY ON [OWNER].%1 (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, FOLDER_NAME)")
          .arg(kFolderLockTable)};
}

OwnTableShape FolderLockTableShape(int engine) {
  return ShapeOfCreate(FolderLockTableStatements(engine).value(0));
}

bool FolderLockTableOurs(SharedState& state) {
  return ProgramTableInLibrary(state, FolderLockTableShape(state.Library.DatabaseEngine),
                               cache::FolderLockTable, true);
}

void ForgetFolderLockTable(SharedState& state) {
  if (LibraryCacheEntry* entry = CurrentCacheEntry(state)) (*entry)[cache::FolderLockTable].clear();
}

void ReleaseLeftFolderLocks(SharedState& state, const QString& name) {
  if (!FolderLockTableOurs(state)) return;
  QString statement = QStringLiteral("DELETE FROM [OWNER].%1 WHERE LOCKED_BY = '%2'")
                          .arg(kFolderLockTable, FixSQLText(FolderLockOwner(StationName(state))));
  if (!name.isEmpty()) statement += QStringLiteral(" AND FOLDER_NAME = '%1'").arg(FixSQLText(name));
  RunAndRelease(state, statement);
}

}  // namespace amb
