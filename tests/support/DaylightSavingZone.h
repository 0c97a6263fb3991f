#pragma once
// Puts the process in a zone with daylight saving for the life of the object, then back in the zone
// it had. In Europe/Berlin the clock jumps from 02:00 to 03:00 on 2026-03-29, so a local
// "2026-03-29 02:30:00" does not exist; in America/Santiago it jumps from 00:00 to 01:00 on
// 2026-09-06, so that day has no local midnight.
#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>
#include <ctime>

namespace amb::test {

class DaylightSavingZone {
 public:
  explicit DaylightSavingZone(const char* zone = "Europe/Berlin")
      : hadZone_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~DaylightSavingZone() {
    if (hadZone_)
      qputenv("TZ", previous_);
    else
      qunsetenv("TZ");
    tzset();
  }
  // False where the machine has no zone data, so the zone never took effect.
  static bool InEffect() {
    return QDateTime(QDate(2026, 1, 1), QTime(12, 0)).offsetFromUtc() !=
           QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc();
  }

  DaylightSavingZone(const DaylightSavingZone&) = delete;
  DaylightSavingZone& operator=(const DaylightSavingZone&) = delete;

 private:
  bool hadZone_;
  QByteArray previous_;
};

}  // namespace amb::test
