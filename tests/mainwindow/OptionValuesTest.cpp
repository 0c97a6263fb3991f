#include <gtest/gtest.h>

#include "mainwindow/OptionValues.h"

using namespace amb;

TEST(OptionValues, CountIsThePositiveWholeLeadingNumber) {
  struct Case {
    const char* typed;
    int maxDigits;
    const char* shown;
  } cases[] = {
      {"", 0, "0"},
      {"-5", 0, "5"},
      {"2.6", 0, "3"},
      {"2.5", 0, "3"},
      {"12abc", 0, "12"},
      {"abc", 0, "0"},
      {"  7 ", 0, "7"},
      {"0", 0, "0"},
      {"-0.4", 0, "0"},
      // Past what a count can hold: the largest count the box takes, never a crash or "Infinity".
      {"1E400", 0, "2147483647"},
      {"-1E400", 0, "2147483647"},
      {"1E20", 0, "2147483647"},
      {"2147483647", 0, "2147483647"},
      {"9E9", 4, "9999"},
      {"1E4", 4, "9999"},
      {"9999.4", 4, "9999"},
      {"9999.5", 4, "9999"},
      {"9999", 4, "9999"},
      {"-12", 4, "12"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormaliseCount(QString::fromLatin1(c.typed), c.maxDigits), QLatin1String(c.shown))
        << c.typed << " in a box of " << c.maxDigits << " digits";
}

TEST(OptionValues, PauseTimeReadsAsHoursAndMinutes) {
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"9:30", "09:30"},
      {"09:30", "09:30"},
      {"12.30", "12:30"},
      {"12:00:00", "12:00"},
      {"", "00:00"},
      {"23:59", "23:59"},
      {"0:00", "00:00"},
      {"5", "00:05"},
      {"45", "00:45"},
      // Digits alone are hours and minutes, as the pause check reads them.
      {"930", "09:30"},
      {"1200", "12:00"},
      {"0930", "09:30"},
      {"000", "00:00"},
      {"2359", "23:59"},
      // Not a time of day: kept as built from the first and last two characters.
      {"2500", "25:00"},
      {"25:00", "25:00"},
      {"12:61", "12:61"},
      {"99999", "99:99"},
      {"ab:cd", "ab:cd"},
      {"9:3a", "9:3a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormalisePauseTime(QString::fromLatin1(c.typed)), QLatin1String(c.shown)) << c.typed;
}

TEST(OptionValues, NormalisedPauseTimeIsStable) {
  for (const char* typed : {"930", "9:30", "12.30", "", "2500", "ab:cd", "7"}) {
    const QString once = NormalisePauseTime(QString::fromLatin1(typed));
    EXPECT_EQ(NormalisePauseTime(once), once) << typed;
  }
}
