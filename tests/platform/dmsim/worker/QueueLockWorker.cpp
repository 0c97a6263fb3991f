// A workstation of the two-process queue test: it locks batches of queue rows to its own name with
// the engine's batch-lock statement, writes the SIDs it took to its output file, and disposes of
// them, until the queue has nothing left for it.
//
//   dmsim_lock_worker SESSION LIBRARY MACHINE BATCH OUTPUT STARTFILE [HOLDFILE]
//
// It starts when STARTFILE exists, so that both workstations begin together, and spends a
// moment on every row as the run loop would. With HOLDFILE it is a run busy with one batch: it
// locks the batch, writes "locked" after its SIDs, works until HOLDFILE exists, then disposes of
// the rows it still holds, writes "lost <sid>" for each row it no longer held, and ends.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include "platform/dm/DmSqlObject.h"
#include "platform/dmsim/Simulator.h"

namespace {

QString LockStatement(bool oracle, const QString& machine, int batch) {
  const QString condition =
      QStringLiteral(
          "(STATUS = 0 OR STATUS IS NULL) AND (LOCKED_BY = '' OR LOCKED_BY IS NULL OR LOCKED_BY = '%1') "
          "AND (TABLE_NAME = 'PROFILE' AND SID IN (SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE STATUS = 0))")
          .arg(machine);
  if (oracle)
    return QStringLiteral(
               "UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, LOCKED_BY = '%1', LOCK_TIME = SYSDATE "
               "WHERE %2 AND ROWNUM <= %3")
        .arg(machine, condition, QString::number(batch));
  return QStringLiteral(
             "UPDATE DOCSADM.NEEDS_FOLDERING SET STATUS = -1, LOCKED_BY = '%1', LOCK_TIME = GETDATE() "
             "FROM (SELECT TOP %3 SID FROM DOCSADM.NEEDS_FOLDERING WHERE %2 ORDER BY RETRY_COUNT ASC, "
             "TABLE_NAME, SID ASC) AS T1 WHERE DOCSADM.NEEDS_FOLDERING.SID = T1.SID")
      .arg(machine, condition, QString::number(batch));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 7 && args.size() != 8) return 2;
  const QString holdFile = args.value(7);
  const QString library = args[2];
  const QString machine = args[3];
  const int batch = args[4].toInt();
  QString error;
  auto sim = amb::dmsim::Simulator::Open(args[1], &error);
  if (!sim) return 3;
  auto session = sim->CreateApplication();
  session->Logon(0);
  auto sql = sim->CreateSqlObject();
  sql->SetToken(session->SecurityToken());
  sql->SetLibrary(library);
  const bool oracle = amb::dm::IsOracleVendor(sql->VendorCode());
  QFile out(args[5]);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) return 4;
  QTextStream stream(&out);
  for (int waited = 0; !QFile::exists(args[6]); ++waited) {
    if (waited > 10000) return 8;
    QThread::msleep(1);
  }
  int idle = 0;
  while (idle < 3) {
    if (sql->Execute(LockStatement(oracle, machine, batch)) != 0) return 5;
    if (sql->RowsAffected() == 0) {
      ++idle;
      continue;
    }
    idle = 0;
    if (sql->Execute(QStringLiteral("SELECT DISTINCT SID, TABLE_NAME, LOCKED_BY FROM DOCSADM.NEEDS_FOLDERING "
                                    "WHERE LOCKED_BY = '%1' ORDER BY TABLE_NAME, SID ASC%2")
                         .arg(machine, oracle ? QString() : QStringLiteral(" OPTION (MAXDOP 1)"))) != 0)
      return 6;
    QStringList taken;
    for (int row = 1; row <= sql->RowCount(); ++row) {
      sql->SetRow(row);
      taken << sql->ColumnValue(1).toString();
    }
    if (!holdFile.isEmpty()) {
      for (const QString& sid : taken) stream << sid << '\n';
      stream << "locked\n";
      stream.flush();
      for (int waited = 0; !QFile::exists(holdFile); ++waited) {
        if (waited > 60000) return 9;
        QThread::msleep(1);
      }
      for (const QString& sid : taken) {
        if (sql->Execute(QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING "
                                        "WHERE SID = %1 AND LOCKED_BY = '%2' AND STATUS = -1")
                             .arg(sid, machine)) != 0)
          return 7;
        if (sql->RowsAffected() == 0) stream << "lost " << sid << '\n';
      }
      stream.flush();
      return 0;
    }
    for (const QString& sid : taken) {
      stream << sid << '\n';
      QThread::usleep(300);
      if (sql->Execute(QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = %1").arg(sid)) != 0)
        return 7;
    }
    stream.flush();
  }
  return 0;
}
