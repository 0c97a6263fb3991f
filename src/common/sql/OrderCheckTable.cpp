// The statements that make the table of where each large folder's order check goes on.
#include "common/sql/OrderCheckTable.h"

#include "common/SharedState.h"
#include "common/library/LibraryCache.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

QStringList OrderCheckTableStatements(int engine) {
  // The name is a folder item's whole DISPLAYNAME (an Oracle length counts bytes); a shorter one
  // would start the window before names it had checked, and never past a run of one long name.
  const QString create =
      dm::IsOracleVendor(engine)
          ? QStringLiteral(
                "CREATE TABLE [OWNER].%1 (PARENT_LIBRARY VARCHAR2(64) NOT NULL, PARENT NUMBER NOT NULL, "
                "START_NAME VARCHAR2(512) NULL, PAST_START VARCHAR2(1) NULL)")
          : QStringLiteral(
                "CREATE TABLE [OWNER].%1 (PARENT_LIBRARY VARCHAR(64) NOT NULL, PARENT INT NOT NULL, "
                "START_NAME VARCHAR(255) NULL, PAST_START VARCHAR(1) NULL)");
  return {create.arg(kOrderCheckTable),
          QStringLiteral("CREATE UNIQUE INDEX %1_KEY ON [OWNER].%1 (PARENT_LIBRARY, PARENT)")
              .arg(kOrderCheckTable)};
}

OwnTableShape OrderCheckTableShape(int engine) {
  return ShapeOfCreate(OrderCheckTableStatements(engine).value(0));
}

bool OrderCheckTableOurs(SharedState& state) {
  return ProgramTableInLibrary(state, OrderCheckTableShape(state.Library.DatabaseEngine),
                               cache::OrderCheckTable, false);
}

void ForgetOrderCheckTable(SharedState& state) {
  if (LibraryCacheEntry* entry = CurrentCacheEntry(state)) (*entry)[cache::OrderCheckTable].clear();
}

}  // namespace amb
