#pragma once
// A clock read as the date texts the simulator writes ("yyyy-MM-dd HH:mm:ss"). A clock that tests
// set is read at every call; the machine's clock is turned into texts once a second, at a local
// offset looked up once a quarter hour, because finding the local fields of a moment looks at the
// time zone each time and a run writes many dates a second.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace amb::dmsim {

class ClockTexts {
 public:
  // Each reads `pinned` when it is set and not empty, the machine's clock otherwise.
  QString Local(const std::function<QDateTime()>* pinned);
  QString Utc(const std::function<QDateTime()>* pinned);
  // The day of the local time, at midnight.
  QString Today(const std::function<QDateTime()>* pinned);

 private:
  // The texts of the machine's clock, made anew when its second has passed.
  void Read();
  // The local offset from universal time at a second, looked up in the zone once a quarter hour.
  int OffsetAt(qint64 second);

  qint64 second_ = -1;
  QString local_;
  QString utc_;
  QString today_;
  qint64 offsetQuarter_ = -1;
  int offsetSeconds_ = 0;
  QByteArray offsetZone_;
  bool offsetZoneSet_ = false;
};

}  // namespace amb::dmsim
