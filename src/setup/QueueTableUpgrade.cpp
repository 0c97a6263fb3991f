#include "setup/QueueTableUpgrade.h"

#include <exception>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/DataDictionary.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlRewrites.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/SystemTables.h"

namespace amb {

namespace {

struct OptionalColumn {
  const char* Name;
  const char* OracleType;
  const char* OtherType;
  int CmsType;
  int Length;
};

const OptionalColumn kColumns[] = {
    {"TABLE_NAME", "VARCHAR2(32)", "VARCHAR(32)", 0, 32},
    {"MACHINE_NAME", "VARCHAR2(32)", "VARCHAR(32)", 0, 32},
    {"LOCK_TIME", "DATE", "DATETIME", 2, 0},
    {"LAST_UPDATE", "DATE", "DATETIME", 2, 0},
};

// Each step stands alone: a step that raises is skipped and the next one runs.
template <typename Step>
void Guarded(SharedState& state, const QString& source, Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    LogError(state, 0, source, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    LogError(state, 0, source, QString());
  }
}

QString InsertStatement(const OptionalColumn& column, int key, const QString& owner) {
  const QString name = QLatin1String(column.Name);
  return InsertDocsColumnStatement(
      {QStringLiteral("NEEDS_FOLDERING"), name, name, column.CmsType, column.Length}, key, owner);
}

// False when the column's DOCSCOLUMN row could not be written.
bool UpgradeColumn(SharedState& state, const OptionalColumn& column, const QString& library) {
  const QString name = QLatin1String(column.Name);
  const QString source = QStringLiteral("AddFolderColumns");
  double registered = 0;
  Guarded(state, source, [&] {
    RunSQL(state,
           QStringLiteral("SELECT COUNT(*) FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING' AND "
                          "COLNAME = '") +
               name + u'\'');
    registered = SqlNumber(state);
    ReleaseSqlResults(state);
  });
  if (registered == 0) {
    Guarded(state, source, [&] {
      const QString type =
          QLatin1String(IsOracleEngine(state.Library.DatabaseEngine) ? column.OracleType : column.OtherType);
      RunSQL(state, QStringLiteral("ALTER TABLE [OWNER].NEEDS_FOLDERING ADD %1 %2 NULL").arg(name, type));
      ReleaseSqlResults(state);
    });
  }
  Guarded(state, source, [&] {
    ShowStatus(
        state,
        QStringLiteral("Updating DOCSCOLUMN column %1 for NEEDS_FOLDERING in library %2").arg(name, library));
    WriteLog(state, DashLine());
  });
  // The key comes first: without one the column's earlier row stays, or the dictionary would lose a
  // column the table still has (and the next upgrade would try to add it again).
  int key = 0;
  Guarded(state, source, [&] {
    key = NextSystemKey(state);
    ReleaseSqlResults(state);
  });
  if (key == 0) {
    ReportKeyFailure(state);
    return false;
  }
  Guarded(state, source, [&] {
    RunSQL(state,
           QStringLiteral("DELETE FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING' AND COLNAME = '") +
               name + u'\'');
    ReleaseSqlResults(state);
  });
  bool inserted = false;
  Guarded(state, source, [&] {
    RunSQL(state, InsertStatement(column, key, state.Library.OwnerName));
    inserted = state.Session.SQLObject && state.Session.SQLObject->RowsAffected() != 0;
    ReleaseSqlResults(state);
  });
  return inserted;
}

QString IndexCount(bool oracle, const QString& name) {
  if (oracle) return QStringLiteral("SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = '%1'").arg(name);
  return QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE name = '%1'").arg(name);
}

// Tables set up before a lock index existed get it here; it needs TABLE_NAME, so it follows the
// columns.
void AddLockIndex(SharedState& state, const QString& name, const QString& statement) {
  const QString source = QStringLiteral("AddFolderColumns");
  double present = 1;
  Guarded(state, source, [&] {
    RunSQL(state, IndexCount(IsOracleEngine(state.Library.DatabaseEngine), name));
    present = SqlFailed(state) ? 1 : SqlNumber(state);
    ReleaseSqlResults(state);
  });
  if (present != 0) return;
  Guarded(state, source, [&] {
    RunSQL(state, statement);
    ReleaseSqlResults(state);
  });
}

}  // namespace

bool AddFolderColumns(SharedState& state) {
  const QString library = state.Session.LibraryObject ? state.Session.LibraryObject->Name() : QString();
  bool result = true;
  for (const OptionalColumn& column : kColumns)
    if (!UpgradeColumn(state, column, library)) result = false;
  AddLockIndex(state, QueueLockOrderIndexName(), QueueLockOrderIndexStatement());
  AddLockIndex(state, QueueRetryOrderIndexName(), QueueRetryOrderIndexStatement());
  Guarded(state, QStringLiteral("AddFolderColumns"), [&] { AddFolderLockTable(state); });
  return result;
}

void AddFolderLockTable(SharedState& state) {
  if (CheckForTable(state, kFolderLockTable)) return;
  QStringList statements = FolderLockTableStatements(state.Library.DatabaseEngine);
  statements << GrantStatements(kFolderLockTable);
  for (const QString& statement : statements) RunAndRelease(state, statement);
}

}  // namespace amb
