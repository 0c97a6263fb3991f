// Settings dates come back in the form they are written in, whatever the machine's zone.
#include <gtest/gtest.h>

#include <QDate>
#include <QVariant>

#include "DaylightSavingZone.h"
#include "common/library/SettingsRowValues.h"

namespace amb::test {
namespace {

// Each case sets a zone whose clocks change; the Berlin value on 29 March falls in the hour
// skipped when clocks go forward, and 28 March is the ordinary-day control.
TEST(NormalDate, KeepsTheWallClockOnZonesWithDaylightSaving) {
  // A normalised string is expected for every value: a fractional "T" timestamp drops to whole
  // seconds with a space, and a date alone or a QDate stays a date.
  struct Case {
    const char* zone;
    QVariant value;
    const char* expected;
  } cases[] = {
      {"Europe/Berlin", QStringLiteral("2026-03-29 02:30:00"), "2026-03-29 02:30:00"},
      {"Europe/Berlin", QStringLiteral("2026-03-29T02:30:00.500"), "2026-03-29 02:30:00"},
      {"Europe/Berlin", QStringLiteral("2026-03-28 02:30:00"), "2026-03-28 02:30:00"},
      {"Europe/Berlin", QStringLiteral("2026-03-29"), "2026-03-29"},
      {"America/Santiago", QDate(2026, 9, 6), "2026-09-06"},
  };
  for (const Case& c : cases) {
    const DaylightSavingZone zone(c.zone);
    // A zone that did not take effect would let every case pass without testing anything.
    ASSERT_TRUE(zone.InEffect()) << c.zone;
    // value_or turns a nullopt result into a readable failure instead of a crash.
    EXPECT_EQ(NormalDate(c.value).value_or(QStringLiteral("none")).toStdString(), c.expected)
        << c.value.toString().toStdString();
  }
  // An impossible day gives no date rather than rolling into March.
  EXPECT_EQ(NormalDate(QStringLiteral("2026-02-30")), std::nullopt);
}

}  // namespace
}  // namespace amb::test
