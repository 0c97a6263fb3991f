// Stored dates read from the start of their text.
#include <gtest/gtest.h>

#include "DaylightSavingZone.h"
#include "platform/dm/StoredDates.h"

using namespace amb;
using dm::StoredWallClock;

// A fraction of a second or a time that cannot be read leaves the day; a day that cannot be read
// leaves nothing. A moment in the zone's daylight-saving gap is read as written.
TEST(StoredDates, ReadsTheDayAndTimeATextStartsWith) {
  const test::DaylightSavingZone zone;
  ASSERT_TRUE(zone.InEffect());
  struct Case {
    const char* Text;
    const char* Expected;
    int Length;
  } cases[] = {
      {"2026-03-29 02:30:00", "2026-03-29 02:30:00", 19},
      {"2026-03-29 02:30:00.250", "2026-03-29 02:30:00", 19},
      {"2026-03-29 02:30:00 PM", "2026-03-29 02:30:00", 19},
      {"2026-03-29", "2026-03-29 00:00:00", 10},
      {"2026-03-29 05:06", "2026-03-29 00:00:00", 10},
      {"2026-03-29 25:30:00", "2026-03-29 00:00:00", 10},
      {"2026-02-30 01:00:00", "", 0},
      {"2026-3-29 01:00:00", "", 0},
      {"26-03-29", "", 0},
      {"", "", 0},
      {"2026/03/29", "", 0},
      {"\uff12026-03-29", "", 0},
  };
  for (const Case& c : cases) {
    int length = -1;
    const QDateTime moment = StoredWallClock(QString::fromUtf8(c.Text), &length);
    EXPECT_EQ(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromUtf8(c.Expected))
        << c.Text;
    EXPECT_EQ(length, c.Length) << c.Text;
  }
}
