#include "common/LocalOffset.h"

#include <cstdlib>

namespace amb {

namespace {

// How long a learned offset is trusted: a zone's rules never change twice within it, and a zone
// changed on the machine is followed within it.
constexpr int64_t kSpanSeconds = 60;

}  // namespace

QDate LocalOffset::DayOf(const QDateTime& moment) {
  return LocalOf(moment).date();
}

QDateTime LocalOffset::LocalOf(const QDateTime& moment) {
  return moment.toOffsetFromUtc(SecondsAt(moment));
}

int LocalOffset::SecondsAt(const QDateTime& moment) {
  const int64_t at = moment.toSecsSinceEpoch();
  const char* zone = std::getenv("TZ");
  const bool sameZone = zone ? zoneSet_ && zone_ == zone : !zoneSet_;
  if (at >= from_ && at < to_ && sameZone) return seconds_;
  seconds_ = moment.toLocalTime().offsetFromUtc();
  const bool steady = moment.addSecs(kSpanSeconds).toLocalTime().offsetFromUtc() == seconds_;
  from_ = at;
  to_ = steady ? at + kSpanSeconds : at;
  zoneSet_ = zone != nullptr;
  zone_ = zone ? zone : "";
  return seconds_;
}

}  // namespace amb
