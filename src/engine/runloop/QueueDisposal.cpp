#include "engine/runloop/QueueDisposal.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/QueueTableNames.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

constexpr int kRetryCeiling = 999;  // attempts allowed when "Retry Count" is 0

struct RowState {
  bool Found = false;
  int Status = 0;
};

// The row of the item that this workstation holds; a row of the item that is free or another
// workstation's is none of the disposal's business.
RowState ReadHeldRow(SharedState& state, const QString& where) {
  RowState row;
  RunSQL(state, QStringLiteral("SELECT STATUS FROM [OWNER].NEEDS_FOLDERING") + where);
  row.Found = state.Session.SQLObject && !SqlFailed(state) && state.Session.SQLObject->RowCount() > 0;
  if (row.Found) row.Status = ClampToInt(SqlNumber(state, 1));
  ReleaseSqlResults(state);
  return row;
}

void Change(SharedState& state, const QString& statement) {
  if (RunSQL(state, statement) && !SqlFailed(state))
    state.Run.NFRowsCount += state.Session.SQLObject->RowsAffected();
  ReleaseSqlResults(state);
}

// A finished item's held rows go in one statement, without reading them first: all of them for a
// caller that lets a claimed row go at once; otherwise all of them when one is not claimed for a
// rule (it was locked in a batch), so that only an item whose rows are all claimed is left. Its
// rows wait again for the other rules. A failed statement leaves the rows held, as they were.
void DisposeOfFinished(SharedState& state, const QString& where, const QString& release, int RuleNumber) {
  const QString rows = QStringLiteral("[OWNER].NEEDS_FOLDERING") + where;
  QString deletion = QStringLiteral("DELETE FROM ") + rows;
  if (RuleNumber >= 0)
    deletion += QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 AND STATUS <> %2)")
                    .arg(rows, QString::number(kQueueClaimed));
  const bool run = RunSQL(state, deletion) && !SqlFailed(state);
  const int deleted = run ? state.Session.SQLObject->RowsAffected() : 0;
  ReleaseSqlResults(state);
  state.Run.NFRowsCount += deleted;
  if (!run || deleted > 0 || RuleNumber < 0) return;
  Change(state,
         QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET LOCKED_BY = '', STATUS = %1").arg(kQueueWaiting) +
             release + where + QStringLiteral(" AND STATUS = %1").arg(kQueueClaimed));
}

}  // namespace

bool PostToQueue(SharedState& state, int Docnumber, bool ReturnCode, int RuleNumber, QueueItemKind kind) {
  if (Docnumber == 0) return true;
  LogNoteWithDash(state, [&] {
    return QStringLiteral("Processing PostToQueue function for Document #%1 (return code %2)")
        .arg(QString::number(Docnumber), QString::number(ReturnCode ? -1 : 0));
  });

  // Only rows this workstation holds are changed: a twin of this SID that another workstation has
  // locked, a folder item numbered like this document, or a fresh row a trigger queued while the
  // item was worked is not the row this disposal is about.
  const QString where =
      QStringLiteral(" WHERE ") + QueueItemCondition(state, Docnumber, kind) + HeldHere(state);
  QString release;
  if (!state.Library.QueueMachineNameColumn.isEmpty()) release += QStringLiteral(", MACHINE_NAME = ''");
  if (!state.Library.QueueLockTimeColumn.isEmpty()) release += QStringLiteral(", LOCK_TIME = NULL");
  if (ReturnCode && !state.Run.FilingDeferred) {
    DisposeOfFinished(state, where, release, RuleNumber);
    return true;
  }
  const RowState row = ReadHeldRow(state, where);
  if (!row.Found) return true;

  const QString deletion = QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING") + where;

  if (row.Status == kQueueSetAside || (row.Status == kQueueClaimed && RuleNumber < 0)) {
    Change(state, deletion);
    return true;
  }
  if (state.Run.FilingDeferred) {
    Change(
        state,
        QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET LOCKED_BY = '', STATUS = %1").arg(kQueueWaiting) +
            release + where);
    ++state.Run.LeftQueuedCount;
    return true;
  }

  // A failed attempt.
  RunSQL(state, QStringLiteral("SELECT RETRY_COUNT FROM [OWNER].NEEDS_FOLDERING") + where);
  const int attempts = ClampToInt(SqlNumber(state)) + 1;
  ReleaseSqlResults(state);
  const double allowed = state.Ui ? Val(state.Ui->Text(QStringLiteral("TextRetryCount"))) : 0;
  if (attempts >= kRetryCeiling || allowed > 0) {
    WriteLog(state, QStringLiteral("Retry count for item #%1 is %2 and maximum is set to %3")
                        .arg(QString::number(Docnumber), QString::number(attempts), FormatWhole(allowed)));
    WriteLog(state, DashLine());
  }
  if (allowed > attempts || (allowed <= 0 && attempts < kRetryCeiling)) {
    Change(state,
           QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING "
                          "SET RETRY_COUNT = COALESCE(RETRY_COUNT, 0) + 1, LOCKED_BY = '', STATUS = %1")
                   .arg(kQueueWaiting) +
               release + where);
    ++state.Run.LeftQueuedCount;
  } else {
    Change(state, deletion);
  }
  return true;
}

}  // namespace amb
