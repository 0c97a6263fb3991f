#include <gtest/gtest.h>

#include <cmath>

#include "common/TextSemantics.h"

using namespace amb;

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
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.expected) << c.text;
  EXPECT_TRUE(std::isinf(Val(QStringLiteral("1E400"))));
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

TEST(TextSemantics, RoundingAndTrimming) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(ClampToInt(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(ClampToInt(std::nan("")), 0);
  EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
  EXPECT_EQ(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
  EXPECT_EQ(TwipsToPixels(4830), 322);
}
