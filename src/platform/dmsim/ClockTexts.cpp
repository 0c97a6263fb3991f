#include "platform/dmsim/ClockTexts.h"

#include <cstdlib>
#include <ctime>

#include "platform/dmsim/SqlFunctions.h"

namespace amb::dmsim {

namespace {

constexpr qint64 kQuarterSeconds = 15 * 60;

bool IsPinned(const std::function<QDateTime()>* pinned) {
  return pinned && *pinned;
}

QString DayText(const QDateTime& time) {
  return time.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

}  // namespace

void ClockTexts::Read() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The texts depend on the second and the offset alone: a process put in another zone gets them
  // anew within the second.
  const int madeWith = offsetSeconds_;
  const int offset = OffsetAt(now.tv_sec);
  if (now.tv_sec == second_ && offset == madeWith) return;
  // The texts name whole seconds, so the second read stands for every moment in it.
  const QDateTime utc = QDateTime::fromSecsSinceEpoch(now.tv_sec, Qt::UTC);
  const QDateTime local = utc.toOffsetFromUtc(offset);
  second_ = now.tv_sec;
  local_ = local.toString(QLatin1String(kDateFormat));
  utc_ = utc.toString(QLatin1String(kDateFormat));
  today_ = DayText(local);
}

int ClockTexts::OffsetAt(qint64 second) {
  // A zone's offset changes only on a quarter hour of universal time, so the offset learned in a
  // quarter holds for all of it, unless the process is put in another zone.
  const qint64 quarter = second / kQuarterSeconds;
  const char* zone = std::getenv("TZ");
  const bool sameZone = zone ? offsetZoneSet_ && offsetZone_ == zone : !offsetZoneSet_;
  if (quarter == offsetQuarter_ && sameZone) return offsetSeconds_;
  offsetSeconds_ = QDateTime::fromSecsSinceEpoch(second).offsetFromUtc();
  offsetQuarter_ = quarter;
  offsetZoneSet_ = zone != nullptr;
  offsetZone_ = zone ? QByteArray(zone) : QByteArray();
  return offsetSeconds_;
}

QString ClockTexts::Local(const std::function<QDateTime()>* pinned) {
  if (IsPinned(pinned)) return (*pinned)().toString(QLatin1String(kDateFormat));
  Read();
  return local_;
}

QString ClockTexts::Utc(const std::function<QDateTime()>* pinned) {
  if (IsPinned(pinned)) return (*pinned)().toUTC().toString(QLatin1String(kDateFormat));
  Read();
  return utc_;
}

QString ClockTexts::Today(const std::function<QDateTime()>* pinned) {
  if (IsPinned(pinned)) return DayText((*pinned)());
  Read();
  return today_;
}

}  // namespace amb::dmsim
