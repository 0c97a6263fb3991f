#include "platform/dmsim/ClockTexts.h"

#include <ctime>

#include "platform/dmsim/SqlFunctions.h"

namespace amb::dmsim {

namespace {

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
  if (now.tv_sec == second_) return;
  // The texts name whole seconds, so the second read stands for every moment in it.
  const QDateTime local = QDateTime::fromSecsSinceEpoch(now.tv_sec);
  second_ = now.tv_sec;
  local_ = local.toString(QLatin1String(kDateFormat));
  utc_ = local.toUTC().toString(QLatin1String(kDateFormat));
  today_ = DayText(local);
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
