#include "common/sql/FolderLockTable.h"

#include "common/SharedState.h"
#include "common/library/LibraryCache.h"
#include "common/library/QueueItem.h"
#include "common/sql/OwnIndexes.h"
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

// The lock is the unique key: in a table without the program's own, two workstations' rows for one
// place would each go in, and each would take itself for the holder.
bool FolderLockTableOurs(SharedState& state) {
  LibraryCacheEntry* entry = CurrentCacheEntry(state);
  if (entry && !(*entry)[cache::FolderLockTable].isEmpty())
    return (*entry)[cache::FolderLockTable] == QLatin1String("-1");
  const QStringList statements = FolderLockTableStatements(state.Library.DatabaseEngine);
  const TableMaker table = ProbeTableMaker(state, ShapeOfCreate(statements.value(0)));
  const TableMaker key = table == TableMaker::Program ? IndexMakerOf(state, statements.value(1)) : table;
  const bool ours = key == TableMaker::Program;
  // A table or key still missing may be made by a set-up elsewhere while the run goes on.
  if (entry && (ours || key == TableMaker::Other))
    (*entry)[cache::FolderLockTable] = ours ? QStringLiteral("-1") : QStringLiteral("0");
  return ours;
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
