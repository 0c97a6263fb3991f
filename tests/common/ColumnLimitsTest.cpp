// A text against a column's places, counted as each engine counts them and said as a reader counts.
#include <gtest/gtest.h>

#include "common/ColumnLimits.h"

using namespace amb;

namespace {

const QString kFace = QStringLiteral("\U0001F600");
const QString kMarked = QStringLiteral("e\u0301");
const QString kFlag = QStringLiteral("\U0001F1EB\U0001F1F7");
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
const QString kSyllable = QStringLiteral("\u1100\u1161\u11A8");  // one Hangul syllable in three jamo

QString Times(const QString& text, int n) {
  return text.repeated(n);
}

constexpr auto kServer = dm::ColumnUnits::Utf16;
constexpr auto kOracle = dm::ColumnUnits::Characters;

const QString kPairs = QStringLiteral("a character beyond the first plane (such as an emoji) takes two");
const QString kJoined =
    QStringLiteral("a character joined of several (a letter and its mark, a flag) takes one for each part");

TEST(ColumnLimits, PlacesAreTheEnginesUnits) {
  const struct {
    QString text;
    qsizetype server;
    qsizetype oracle;
  } cases[] = {
      {QStringLiteral("abc"), 3, 3},
      {kFace, 2, 1},
      {kMarked, 2, 2},
      {kFlag, 4, 2},
      {kFamily, 8, 5},
      {kSyllable, 3, 3},
      {QStringLiteral("a\xD83D"), 2, 2},  // half of a pair is a place of its own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnPlaces(c.text, kServer), c.server) << c.text.toStdString();
    EXPECT_EQ(ColumnPlaces(c.text, kOracle), c.oracle) << c.text.toStdString();
  }
}

// The limit is said in characters only where each character a reader sees is one place; otherwise
// the message says the places, what the text takes and why.
TEST(ColumnLimits, TheLimitIsSaidInTheUnitsAReaderCanCount) {
  const struct {
    const char* name;
    QString text;
    int places;
    dm::ColumnUnits units;
    QString said;
  } cases[] = {
      {"letters that fit", QString(64, u'x'), 64, kServer, {}},
      {"one letter too many", QString(65, u'x'), 64, kOracle, QStringLiteral("longer than 64 characters")},
      {"32 emoji fill SQL Server's 64 places", Times(kFace, 32), 64, kServer, {}},
      {"33 emoji on SQL Server", Times(kFace, 33), 64, kServer,
       QStringLiteral("longer than 64 places: its 33 characters take 66, as ") + kPairs},
      {"40 emoji fit Oracle's 61", Times(kFace, 40), 61, kOracle, {}},
      {"62 emoji on Oracle", Times(kFace, 62), 61, kOracle, QStringLiteral("longer than 61 characters")},
      {"letters with marks on Oracle", Times(kMarked, 33), 64, kOracle,
       QStringLiteral("longer than 64 places: its 33 characters take 66, as ") + kJoined},
      {"flags on Oracle", Times(kFlag, 33), 64, kOracle,
       QStringLiteral("longer than 64 places: its 33 characters take 66, as ") + kJoined},
      {"families on SQL Server", Times(kFamily, 9), 64, kServer,
       QStringLiteral("longer than 64 places: its 9 characters take 72, as ") + kPairs +
           QStringLiteral(", and ") + kJoined},
      {"Hangul in jamo on SQL Server", Times(kSyllable, 22), 64, kServer,
       QStringLiteral("longer than 64 places: its 22 characters take 66, as ") + kJoined},
  };
  for (const auto& c : cases) EXPECT_EQ(LongerThanColumn(c.text, c.places, c.units), c.said) << c.name;
}

}  // namespace
