#pragma once
// The local time's offset from universal time, learned once for a short span rather than on every
// reading: a local reading consults the zone's file each time, and a run reads the local day and
// time for every document.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <string>

namespace amb {

class LocalOffset {
 public:
  // The local date of a universal moment, as moment.toLocalTime().date() says it.
  QDate DayOf(const QDateTime& moment);
  // The local time of a universal moment, at the offset the zone has then: its date and clock time
  // are those of moment.toLocalTime().
  QDateTime LocalOf(const QDateTime& moment);

 private:
  int SecondsAt(const QDateTime& moment);

  // The offset holds for the seconds in [from_, to_), within which it was the same at both ends;
  // the zone's name keeps it only while the zone is the same.
  int64_t from_ = 0;
  int64_t to_ = 0;
  int seconds_ = 0;
  bool zoneSet_ = false;
  std::string zone_;
};

}  // namespace amb
