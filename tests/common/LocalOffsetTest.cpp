// The local time learned once for a short span says what a reading of the zone says, at every
// moment: across a change of the clock, at midnight, and after the zone itself changed.
#include <gtest/gtest.h>

#include "DaylightSavingZone.h"
#include "common/LocalOffset.h"

using namespace amb;

namespace {

QDateTime Utc(const char* text) {
  return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

QString Shown(const QDateTime& moment) {
  return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Moments in the order a run meets them, several within one learned span.
void ExpectLocalTimes(LocalOffset& local, const std::vector<const char*>& moments) {
  for (const char* text : moments) {
    const QDateTime moment = Utc(text);
    EXPECT_EQ(Shown(local.LocalOf(moment)), Shown(moment.toLocalTime())) << text;
    EXPECT_EQ(local.DayOf(moment), moment.toLocalTime().date()) << text;
  }
}

}  // namespace

TEST(LocalOffset, SaysWhatTheZoneSaysAcrossAChangeOfTheClockAndAtMidnight) {
  const test::DaylightSavingZone zone;  // Europe/Berlin: 01:00 UTC on 2026-03-29 becomes 03:00
  if (!zone.InEffect()) GTEST_SKIP() << "no zone data";
  LocalOffset local;
  ExpectLocalTimes(
      local, {"2026-03-29T00:59:10Z", "2026-03-29T00:59:50Z", "2026-03-29T01:00:00Z", "2026-03-29T01:00:20Z",
              "2026-03-29T01:00:59Z", "2026-10-25T00:59:30Z", "2026-10-25T01:00:10Z", "2026-12-14T22:59:30Z",
              "2026-12-14T22:59:59Z", "2026-12-14T23:00:00Z", "2026-12-14T23:00:30Z"});
}

TEST(LocalOffset, FollowsAZoneChangedMeanwhile) {
  LocalOffset local;
  const QDateTime moment = Utc("2026-07-01T03:30:00Z");
  {
    const test::DaylightSavingZone berlin;
    if (!berlin.InEffect()) GTEST_SKIP() << "no zone data";
    EXPECT_EQ(local.DayOf(moment), QDate(2026, 7, 1));
  }
  const test::DaylightSavingZone santiago("America/Santiago");
  EXPECT_EQ(local.DayOf(moment), QDate(2026, 6, 30));
  EXPECT_EQ(Shown(local.LocalOf(moment)), Shown(moment.toLocalTime()));
}
