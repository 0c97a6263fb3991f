#include "setup/QueueTableUpgrade.h"

#include <exception>
#include <optional>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/DataDictionary.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"
#include "setup/LibraryAdditions.h"
#include "setup/LibraryCommand.h"
#include "setup/QueueTableColumns.h"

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

QString DeleteRegistration(const QString& name) {
  return QStringLiteral("DELETE FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING' AND COLNAME = '") +
         name + u'\'';
}

QString InsertStatement(const OptionalColumn& column, int key, const QString& owner) {
  const QString name = QLatin1String(column.Name);
  return InsertDocsColumnStatement(
      {QStringLiteral("NEEDS_FOLDERING"), name, name, column.CmsType, column.Length}, key, owner);
}

// False when the column is not in the table or its DOCSCOLUMN row could not be written. The table's
// own columns decide whether a column is added: a dictionary row left by an ALTER that failed would
// otherwise hide the missing column for good, and the triggers would be built naming it.
bool UpgradeColumn(SharedState& state, const OptionalColumn& column, const QString& library) {
  const QString name = QLatin1String(column.Name);
  const QString source = QStringLiteral("AddFolderColumns");
  std::optional<QStringList> columns = QueueTableColumns(state);
  if (columns && !columns->isEmpty() && !columns->contains(name)) {
    Guarded(state, source, [&] {
      const QString type = QLatin1String(IsOracle(state) ? column.OracleType : column.OtherType);
      RunSQL(state, QStringLiteral("ALTER TABLE [OWNER].NEEDS_FOLDERING ADD %1 %2 NULL").arg(name, type));
      ReleaseSqlResults(state);
    });
    columns = QueueTableColumns(state);
  }
  // Without the catalogue, or without the table, nothing can be judged, and nothing is changed.
  if (!columns || columns->isEmpty()) return false;
  if (!columns->contains(name)) {
    // A column the table lacks is not registered: the dictionary row is what the triggers and the
    // queue's readers go by.
    Guarded(state, source, [&] { RunAndRelease(state, DeleteRegistration(name)); });
    return false;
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
  // A delete that failed keeps the earlier row; a second row for the column is never written.
  bool deleted = false;
  Guarded(state, source, [&] {
    bool failed = true;
    RunChange(state, DeleteRegistration(name), &failed);
    deleted = !failed;
  });
  if (!deleted) return false;
  bool inserted = false;
  Guarded(state, source,
          [&] { inserted = RunChange(state, InsertStatement(column, key, state.Library.OwnerName)) != 0; });
  return inserted;
}

}  // namespace

QStringList LaterQueueColumns() {
  QStringList names;
  for (const OptionalColumn& column : kColumns) names << QLatin1String(column.Name);
  return names;
}

bool AddFolderColumns(SharedState& state) {
  const QString library = ConnectedLibraryName(state);
  bool result = true;
  for (const OptionalColumn& column : kColumns)
    if (!UpgradeColumn(state, column, library)) result = false;
  // What no part of the queue asks for is made here too, as a warning where it cannot be: it never
  // decides whether the triggers are built.
  MakeLibraryAdditions(state);
  return result;
}

}  // namespace amb
