/*
 * Builds the SQL pieces and the read that decide which workstations hold live queue locks, always
 * measured on the library server's clock. LiveSince gives a dialect expression for the server's
 * time less the live span. StaleRowsCondition puts that expression into a subquery of live
 * holders. LiveHolders runs a grouping query and turns each holder's latest lock into minutes, and
 * LiveHolderText formats one holder for a message.
 */
#include "admin/LiveLocks.h"

#include <QDateTime>
#include <algorithm>

#include "admin/QueryRows.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueTableNames.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// Oracle reads the server clock with SYSDATE; every other engine uses GETDATE().
QString LibraryNow(const SharedState& state) {
  return IsOracle(state) ? QStringLiteral("SYSDATE") : QStringLiteral("GETDATE()");
}

// Both moments are read as wall clocks of the same zone, so only their distance counts.
QDateTime ReadMoment(const QString& text) {
  // Only the first 19 characters, the date and time to the second, are parsed, so fractional
  // seconds or trailing text are dropped.
  const QDateTime moment = QDateTime::fromString(Trim(text).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Text that does not parse stays invalid, and LiveHolders reads an invalid moment as zero
  // minutes.
  return moment.isValid() ? QDateTime(moment.date(), moment.time(), Qt::UTC) : moment;
}

}  // namespace

QString LiveSince(const SharedState& state) {
  // The span is subtracted as a fraction of a day: kStaleLockHours 12 gives "SYSDATE - 0.5".
  return LibraryNow(state) + QStringLiteral(" - ") + QString::number(kStaleLockHours / 24.0);
}

QString StaleRowsCondition(const SharedState& state) {
  return QStringLiteral(
             "STATUS <> %1 "
             "AND (LOCKED_BY IS NULL OR LOCKED_BY = '' OR LOCKED_BY NOT IN (SELECT LOCKED_BY FROM [OWNER].NEEDS_FOLDERING WHERE STATUS <> %1 AND LOCKED_BY IS NOT NULL AND LOCK_TIME > %2))")
      .arg(QString::number(kQueueWaiting), LiveSince(state));
}

std::map<QString, int> LiveHolders(SharedState& state) {
  std::map<QString, int> live;
  // Without a LOCK_TIME column no lock can be judged live, so the map stays empty.
  if (state.Library.QueueLockTimeColumn.isEmpty()) return live;
  // The third column is the server's clock, read in the same statement as the locks, so a lock's
  // age never depends on this workstation's clock.
  ForEachRow(state,
             QStringLiteral("SELECT LOCKED_BY, MAX(LOCK_TIME), MAX(%1) FROM [OWNER].NEEDS_FOLDERING "
                            "WHERE STATUS <> %3 AND LOCKED_BY IS NOT NULL AND LOCK_TIME > %2 "
                            "GROUP BY LOCKED_BY")
                 .arg(LibraryNow(state), LiveSince(state), QString::number(kQueueWaiting)),
             [&] {
               const QString holder = Trim(SqlValue(state, 1));
               if (holder.isEmpty()) return;
               const QDateTime locked = ReadMoment(SqlValue(state, 2));
               const QDateTime now = ReadMoment(SqlValue(state, 3));
               // If either moment is invalid the age is zero. A lock stamped after the read clock
               // is clamped to zero minutes, and the division truncates, so 119 seconds gives 1
               // minute.
               const qint64 seconds = locked.isValid() && now.isValid() ? locked.secsTo(now) : 0;
               live[holder] = static_cast<int>(std::max<qint64>(0, seconds) / 60);
             });
  return live;
}

QString LiveHolderText(const QString& holder, int minutes) {
  return QStringLiteral("%1 (locked %2 minute(s) ago)").arg(holder, FormatWhole(minutes));
}

}  // namespace amb
