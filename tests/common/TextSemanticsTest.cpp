/*
 * Table-driven checks pin down how the text helpers read numbers, cut strings, and write numbers
 * and times. Each test runs a list of cases through one helper and reports the failing input. The
 * readers are fed UTF-8 literals. The cutters take their counts in code points or column places,
 * and they must never split what a reader sees as one character. The formatters are checked side
 * by side on the same values, so their different rounding shows. The wall-clock test needs a zone
 * with daylight saving in effect, so that a time the clock skips can be asked for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DaylightSavingZone.h"
#include "common/TextSemantics.h"
#include "platform/dm/EngineText.h"

using namespace amb;

// Val skips blanks and tabs inside the number as well as before it, so "1 2 3" reads as 123 and "-
// 4 2" as -42. It takes an exponent written with e or d, so "7d2" is 700. It stops at the first
// character that cannot continue the number: "10.50.6000.34" stops at the second point. It yields
// 0 when no digit follows a sign, as with "-" or "+-5".
TEST(TextSemantics, ValReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"12abc", 12},
      {"  -5", -5},
      {"2.6", 2.6},
      {"1 2 3", 123},
      {"10.50.6000.34", 10.5},
      {"+7", 7},
      {".5", 0.5},
      {"-", 0},
      {"1e3", 1000},
      {"1e", 1},
      {"930", 930},
      {"12:30", 12},
      {"\t 4", 4},
      {"- 4 2", -42},
      {"0012", 12},
      {"123456789012345", 123456789012345.0},
      {"12345678901234567", 12345678901234567.0},
      {"42.", 42},
      {"7d2", 700},
      {"+-5", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.expected) << c.text;
  // An exponent past the double range gives infinity, not a clamped or zero value.
  EXPECT_TRUE(std::isinf(Val(QStringLiteral("1E400"))));
}

// Unlike Val, LeadingDecimal reads no exponent, so "1e2" is 1. It also reads no blank after the
// sign or between digits, so "- 5" is 0 and "2 55" is 2. Leading spaces and tabs are still
// skipped.
TEST(TextSemantics, LeadingDecimalReadsDigitsSignAndPointOnly) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"2 55", 2},
      {"1e2", 1},
      {"  45", 45},
      {"-1", -1},
      {"+7", 7},
      {"2.5x", 2.5},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"- 5", 0},
      {"[0 - 255]", 0},
      {"\t31", 31},
      {"45; USER:B = 9", 45},
      {"007", 7},
      {"-123456789012345x", -123456789012345.0},
      {"12345678901234567890", 12345678901234567890.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(LeadingDecimal(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The count is in code points, so the face counts as one. A cut that would part a letter from the
// combining mark after it drops the letter too: "abe" plus U+0301 cut at 3 keeps "ab", and cut at
// 4 keeps all four code points.
TEST(TextSemantics, LeftCharactersKeepsCharactersWhole) {
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
  struct Case {
    QString text;
    int count;
    QString expected;
  } cases[] = {
      {QStringLiteral("Contracts and Leases"), 13, QStringLiteral("Contracts and")},
      {QStringLiteral("short"), 13, QStringLiteral("short")},
      {QStringLiteral("123456789012") + face + QStringLiteral("xyz"), 13,
       QStringLiteral("123456789012") + face},
      {face + face + face, 2, face + face},
      {QStringLiteral("abe") + QChar(0x0301) + QStringLiteral("c"), 3, QStringLiteral("ab")},
      {QStringLiteral("abe") + QChar(0x0301) + QStringLiteral("c"), 4, QStringLiteral("abe") + QChar(0x0301)},
      {QString(), 13, QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(LeftCharacters(c.text, c.count), c.expected) << c.text.toStdString();
}

// The same rule from the right. With 2, the last two code points are the combining mark and "c",
// so taking them would part the mark from its "e", and only "c" is kept.
TEST(TextSemantics, RightCharactersKeepsCharactersWhole) {
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
  const QString accented = QStringLiteral("e") + QChar(0x0301);
  struct Case {
    QString text;
    int count;
    QString expected;
  } cases[] = {
      {QStringLiteral("Budget 2021"), 4, QStringLiteral("2021")},
      {QStringLiteral("short"), 13, QStringLiteral("short")},
      {QStringLiteral("ab") + face + QStringLiteral("yz"), 3, face + QStringLiteral("yz")},
      {face + face + face, 2, face + face},
      // The mark alone would be a character cut in half: it goes with its letter.
      {QStringLiteral("ab") + accented + QStringLiteral("c"), 2, QStringLiteral("c")},
      {QStringLiteral("ab") + accented + QStringLiteral("c"), 3, accented + QStringLiteral("c")},
      {QString(), 13, QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(RightCharacters(c.text, c.count), c.expected) << c.text.toStdString();
}

// A SQL Server column counts a character beyond the first plane as two of its places, an Oracle
// column as one.
TEST(TextSemantics, LeftInColumnFillsThePlacesTheEngineCounts) {
  // With Utf16 the face takes two places; with Characters it takes one. So "123456789012" plus the
  // face needs 14 UTF-16 places and 13 stops before it, while eleven digits and the face fill
  // exactly 13.
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
  // For face + mark with 3 UTF-16 places, the face takes 2 and "e" would take the third, but its
  // mark needs a fourth, so only the face is kept.
  const QString mark = QStringLiteral("e\u0301");
  // The flag is two code points of two UTF-16 units each. "a" plus the flag therefore needs 5
  // Utf16 places or 3 Characters places; with fewer, only "a" is kept.
  const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
  // The family is five code points in eight UTF-16 units. "a" plus the family therefore needs 9
  // Utf16 places or 6 Characters places.
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  // The syllable is three code points of one unit each, so it needs three places in either count.
  const QString syllable = QStringLiteral("\u1100\u1161\u11A8");
  struct Case {
    QString text;
    int places;
    dm::ColumnUnits units;
    QString expected;
  } cases[] = {
      {QStringLiteral("123456789012") + face + u'x', 13, dm::ColumnUnits::Utf16,
       QStringLiteral("123456789012")},
      {QStringLiteral("12345678901") + face + u'x', 13, dm::ColumnUnits::Utf16,
       QStringLiteral("12345678901") + face},
      {QStringLiteral("123456789012") + face + u'x', 13, dm::ColumnUnits::Characters,
       QStringLiteral("123456789012") + face},
      {face + face + face, 3, dm::ColumnUnits::Utf16, face},
      {face + face + face, 3, dm::ColumnUnits::Characters, face + face + face},
      {face + mark, 3, dm::ColumnUnits::Utf16, face},
      {face + mark, 4, dm::ColumnUnits::Utf16, face + mark},
      {QStringLiteral("ab") + mark, 3, dm::ColumnUnits::Utf16, QStringLiteral("ab")},
      {QStringLiteral("short"), 13, dm::ColumnUnits::Utf16, QStringLiteral("short")},
      // A character a reader sees as one is kept whole or not at all: a flag, a family joined by
      // zero-width joiners, a Hangul syllable written in its jamo.
      {u'a' + flag, 3, dm::ColumnUnits::Utf16, QStringLiteral("a")},
      {u'a' + flag, 2, dm::ColumnUnits::Characters, QStringLiteral("a")},
      {u'a' + flag, 3, dm::ColumnUnits::Characters, u'a' + flag},
      {u'a' + family, 7, dm::ColumnUnits::Utf16, QStringLiteral("a")},
      {u'a' + family, 5, dm::ColumnUnits::Characters, QStringLiteral("a")},
      {u'a' + family + u'z', 9, dm::ColumnUnits::Utf16, u'a' + family},
      {u'a' + syllable, 3, dm::ColumnUnits::Characters, QStringLiteral("a")},
      {u'a' + syllable, 4, dm::ColumnUnits::Utf16, u'a' + syllable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dm::LeftInColumn(c.text, c.places, c.units), c.expected) << c.text.toStdString();
}

TEST(TextSemantics, Formats) {
  struct Case {
    double value;
    const char* whole;
    const char* twoDecimals;
    const char* twoDigits;
  } cases[] = {
      {0, "0", ".0", "00"},     {2.5, "3", "2.5", "03"},  {3.456, "3", "3.46", "03"},
      {0.5, "1", ".5", "01"},   {12, "12", "12.0", "12"}, {-2.5, "-3", "-2.5", "-03"},
      {0.004, "0", ".0", "00"}, {1.1, "1", "1.1", "01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatWhole(c.value), QString::fromUtf8(c.whole)) << c.value;
    EXPECT_EQ(FormatUpToTwoDecimals(c.value), QString::fromUtf8(c.twoDecimals)) << c.value;
    EXPECT_EQ(FormatTwoDigits(c.value), QString::fromUtf8(c.twoDigits)) << c.value;
  }
}

// Whole numbers on either side of a double's exact range are written with all their digits.
TEST(TextSemantics, FormatWholeWritesEveryDigit) {
  // The first pair is 2^53 - 1 and its negative, the edge of a double's exact integers, and the
  // next value is one past that edge. 1e20 must come out with no exponent. -123456789012.5 rounds
  // away from zero to -123456789013.
  const struct {
    double value;
    const char* whole;
  } cases[] = {
      {9007199254740991.0, "9007199254740991"}, {-9007199254740991.0, "-9007199254740991"},
      {9007199254740992.0, "9007199254740992"}, {1e20, "100000000000000000000"},
      {-123456789012.5, "-123456789013"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatWhole(c.value), QString::fromLatin1(c.whole)) << c.whole;
}

// RoundHalfEven sends a half to its even neighbour, unlike FormatWhole: 2.5 gives 2 here but "3"
// there. ClampToInt saturates large values and maps NaN to 0.
TEST(TextSemantics, RoundingAndTrimming) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(ClampToInt(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(ClampToInt(std::nan("")), 0);
  // Trim removes spaces only; a tab at either end is kept.
  EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
  EXPECT_EQ(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
  EXPECT_EQ(TwipsToPixels(4830), 322);
}

// The output format has no milliseconds, so ".250" and ".500" do not show in the expected text. An
// invalid result prints as empty; an impossible date, a "PM" the format does not allow, and hour
// 25 all give one. An offset or "Z" in ISO text does not move the reading: the wall clock is kept
// as written.
TEST(TextSemantics, WallClockTextsReadAsWrittenOnAZoneWithDaylightSaving) {
  const test::DaylightSavingZone zone;
  // If the zone were not in effect, 02:30 would be an ordinary time and the cases would prove
  // nothing.
  ASSERT_TRUE(zone.InEffect());
  const QString written = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  struct Case {
    const char* text;
    const char* format;  // nullptr: ISO 8601
    const char* expected;
  } cases[] = {
      // 02:30 on the day the clock jumps from 02:00 to 03:00.
      {"2026-03-29 02:30:00", "yyyy-MM-dd HH:mm:ss", "2026-03-29 02:30:00"},
      {"2026-03-29 02:30:00.250", "yyyy-MM-dd HH:mm:ss.zzz", "2026-03-29 02:30:00"},
      {"03/29/2026 02:30:00 AM", "MM/dd/yyyy hh:mm:ss AP", "2026-03-29 02:30:00"},
      {"03/29/2026 02:30:00 PM", "MM/dd/yyyy hh:mm:ss AP", "2026-03-29 14:30:00"},
      {"2026-03-28 02:30:00", "yyyy-MM-dd HH:mm:ss", "2026-03-28 02:30:00"},
      {"2026-03-29", "yyyy-MM-dd", "2026-03-29 00:00:00"},
      {"2026-02-30", "yyyy-MM-dd", ""},
      {"2026-03-29 02:30:00 PM", "yyyy-MM-dd HH:mm:ss", ""},
      {"2026-03-29T02:30:00", nullptr, "2026-03-29 02:30:00"},
      {"2026-03-29T02:30:00.500", nullptr, "2026-03-29 02:30:00"},
      {"2026-03-29 02:30:00", nullptr, "2026-03-29 02:30:00"},
      {"2026-03-29", nullptr, "2026-03-29 00:00:00"},
      {"2026-03-29T02:30:00+05:00", nullptr, "2026-03-29 02:30:00"},
      {"2026-03-29T02:30:00Z", nullptr, "2026-03-29 02:30:00"},
      {"2026-03-29T25:30:00", nullptr, ""},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const QDateTime moment =
        c.format ? WallClockFromText(text, QString::fromUtf8(c.format)) : WallClockFromIsoText(text);
    EXPECT_EQ(moment.toString(written), QString::fromUtf8(c.expected)) << c.text;
  }
}
