/*
 * Probes the connected library's catalogue for a table or one of the program's triggers, with
 * logging quieted while each probe runs. FindTable builds a count query that fits the engine and
 * reads its first cell; CheckForTable treats a failed probe as no table. CheckTriggerStatus reads
 * the trigger's state only when the program made the trigger. It then shows or hides the toggle
 * menu entry through ShowTriggerToggle.
 */
#include "common/sql/TableProbes.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/OwnTriggers.h"
#include "common/sql/QuietLogging.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

const QString kToggleEntry = QStringLiteral("MNAmbrellisToggleTrigger");

// Every engine's query counts matches, so column 1 of the single row is above 0 when the table
// exists.
QString TableProbeStatement(const SharedState& state, const QString& table) {
  const QString name = FixSQLText(table);
  const int engine = state.Library.DatabaseEngine;
  // Oracle lists every schema's tables; only the library's own schema counts.
  if (dm::IsOracleVendor(engine))
    return QStringLiteral("SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME = '%1' AND OWNER = '%2'")
        .arg(name, FixSQLText(state.Library.OwnerName.toUpper()));
  if (engine == dm::kVendorNone)
    return QStringLiteral("SELECT COUNT(*) FROM [OWNER].DOCSTABLE WHERE UPPER(TABLE_NAME) = '%1'")
        .arg(name.toUpper());
  QString sql = QStringLiteral("select count(*) from sysobjects \r\nwhere id = object_id('%1.%2') ")
                    .arg(FixSQLText(state.Library.OwnerName), name);
  // Sybase skips the sysstat filter; other engines also require the object's low four status bits
  // to equal 3.
  if (engine != dm::kVendorSybase) sql += QStringLiteral("\r\nand sysstat & 0xf = 3 ");
  return sql;
}

// 0 enabled, 1 disabled, -1 when the trigger is not there or the catalogue could not be read.
int ReadTriggerStatus(SharedState& state, const QString& trigger) {
  const QString library = ConnectedLibraryName(state);
  int status = -1;
  if (IsOracle(state)) {
    // An Oracle trigger is looked up under the owner that the library's REMOTE_LIBRARIES row
    // names.
    RunSQL(
        state,
        QStringLiteral(
            "SELECT STATUS FROM ALL_TRIGGERS "
            "WHERE OWNER = (SELECT DATABASE_OWNER FROM [OWNER].REMOTE_LIBRARIES WHERE LIBRARY_NAME = '%1') "
            "AND TRIGGER_NAME = '%2'")
            .arg(FixSQLText(library), FixSQLText(trigger)));
    // No row: the trigger is not there (or the catalogue could not be read).
    if (state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0)
      status = SqlValue(state).toUpper() == QLatin1String("ENABLED") ? 0 : 1;
  } else {
    RunSQL(state, QStringLiteral("SELECT OBJECTPROPERTY(OBJECT_ID('%1'),'ExecIsTriggerDisabled')")
                      .arg(FixSQLText(trigger)));
    // The property is NULL for a name that is no trigger, and so is a failed statement's value.
    const QString value = SqlValue(state);
    // A value such as "1" gives status 1 and "0" gives 0.
    if (!Trim(value).isEmpty()) status = ValAsInt(value);
  }
  ReleaseSqlResults(state);
  return status;
}

}  // namespace

bool CheckForTable(SharedState& state, const QString& table) {
  return FindTable(state, table).value_or(false);
}

std::optional<bool> FindTable(SharedState& state, const QString& table) {
  if (!CheckFusion(state, QStringLiteral("CheckForTable"))) return std::nullopt;
  const QString library = ConnectedLibraryName(state);
  std::optional<bool> exists;
  {
    QuietLogging quiet(state);
    WriteLog(state, QStringLiteral("Checking for existence of %1 in library %2").arg(table, library));
    WriteLog(state, DashLine());
    RunSQL(state, TableProbeStatement(state, table));
    // A failed probe leaves `exists` empty, so the caller can tell it from a count of 0.
    if (!SqlFailed(state)) exists = SqlNumber(state) > 0;
    ReleaseSqlResults(state);
    WriteLog(state, DashLine());
  }
  // A missing table and a failed probe both write the not-found line, after the quiet scope has
  // ended.
  if (exists != true) {
    WriteLog(state, QStringLiteral("%1 does not appear to exist in library %2").arg(table, library));
    WriteLog(state, DashLine());
  }
  return exists;
}

int CheckTriggerStatus(SharedState& state, const QString& trigger) {
  QuietLogging quiet(state);
  WriteLog(
      state,
      QStringLiteral("Checking for status of %1 in library %2").arg(trigger, ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  // A trigger of the name on another's table is none of the program's: no toggle switches it.
  const int status =
      ProbeTriggerMaker(state, trigger) == TableMaker::Program ? ReadTriggerStatus(state, trigger) : -1;
  WriteLog(state, DashLine());
  // Runs for every outcome, so a status of -1 hides the menu entry.
  ShowTriggerToggle(state, status);
  return status;
}

void ShowTriggerToggle(SharedState& state, int status) {
  // Without a UI nothing is shown, but CheckTriggerStatus still returns the status.
  if (!state.Ui) return;
  if (status == -1) {
    state.Ui->SetMenuVisible(kToggleEntry, false);
    return;
  }
  state.Ui->SetMenuVisible(kToggleEntry, true);
  state.Ui->SetText(kToggleEntry,
                    status == 0 ? QStringLiteral("Disable Triggers") : QStringLiteral("Enable Triggers"));
}

}  // namespace amb
