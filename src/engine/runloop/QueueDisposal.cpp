#include "engine/runloop/QueueDisposal.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

constexpr int kRetryCeiling = 999;  // attempts allowed when "Retry Count" is 0

struct RowState {
  bool Found = false;
  int Status = 0;
  bool Mine = false;
};

// The item's row as it stands; when it is queued more than once, the row this workstation holds
// decides, else the first one read.
RowState ReadRow(SharedState& state, const QString& item) {
  RowState row;
  RunSQL(state, QStringLiteral("SELECT STATUS, LOCKED_BY FROM [OWNER].NEEDS_FOLDERING WHERE ") + item);
  const int count = state.Session.SQLObject && !SqlFailed(state) ? state.Session.SQLObject->RowCount() : 0;
  const QString mine = state.Program.MachineName.toUpper();
  for (int i = 0; i < count; ++i) {
    if (i > 0 && SqlNextRow(state) == 0) break;
    const bool held = SqlValue(state, 2).toUpper() == mine;
    if (i == 0 || held) {
      row.Found = true;
      row.Status = ClampToInt(SqlNumber(state, 1));
      row.Mine = held;
    }
    if (held) break;
  }
  ReleaseSqlResults(state);
  return row;
}

void Change(SharedState& state, const QString& statement) {
  if (RunSQL(state, statement) && !SqlFailed(state))
    state.Run.NFRowsCount += state.Session.SQLObject->RowsAffected();
  ReleaseSqlResults(state);
}

}  // namespace

bool PostToQueue(SharedState& state, int Docnumber, bool ReturnCode, int RuleNumber, QueueItemKind kind) {
  if (Docnumber == 0) return true;
  WriteLog(state, QStringLiteral("Processing PostToQueue function for Document #%1 (return code %2)")
                      .arg(Docnumber)
                      .arg(ReturnCode ? -1 : 0));
  WriteLog(state, DashLine());

  // Only rows that no other workstation holds are changed: a twin of this SID that another
  // workstation has locked, or a folder item numbered like this document, is not this item's row.
  const QString item = QueueItemCondition(state, Docnumber, kind);
  const QString where = QStringLiteral(" WHERE ") + item + NotHeldElsewhere(state);
  const RowState row = ReadRow(state, item);
  if (!row.Found) return true;

  QString release;
  if (!state.Library.QueueMachineNameColumn.isEmpty()) release += QStringLiteral(", MACHINE_NAME = ''");
  if (!state.Library.QueueLockTimeColumn.isEmpty()) release += QStringLiteral(", LOCK_TIME = NULL");
  const QString deletion = QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING") + where;

  if (row.Mine && (row.Status == 9 || (row.Status == 8 && RuleNumber < 0))) {
    Change(state, deletion);
    return true;
  }
  if (ReturnCode || state.Run.FilingDeferred) {
    if (row.Mine && (row.Status == 8 || state.Run.FilingDeferred)) {
      Change(state, QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET LOCKED_BY = '', STATUS = 0") +
                        release + where);
    } else {
      Change(state, deletion);
    }
    return true;
  }

  // A failed attempt.
  RunSQL(state, QStringLiteral("SELECT RETRY_COUNT FROM [OWNER].NEEDS_FOLDERING") + where);
  const int attempts = ClampToInt(SqlNumber(state)) + 1;
  ReleaseSqlResults(state);
  const double allowed = state.Ui ? Val(state.Ui->Text(QStringLiteral("TextRetryCount"))) : 0;
  if (attempts >= kRetryCeiling || allowed > 0) {
    WriteLog(state, QStringLiteral("Retry count for item #%1 is %2 and maximum is set to %3")
                        .arg(Docnumber)
                        .arg(attempts)
                        .arg(FormatWhole(allowed)));
    WriteLog(state, DashLine());
  }
  if (allowed > attempts || (allowed <= 0 && attempts < kRetryCeiling)) {
    Change(state,
           QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET RETRY_COUNT = RETRY_COUNT + 1, LOCKED_BY = '', "
                          "STATUS = 0") +
               release + where);
  } else {
    Change(state, deletion);
  }
  return true;
}

}  // namespace amb
