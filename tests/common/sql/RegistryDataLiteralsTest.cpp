#include <gtest/gtest.h>

#include "common/SharedState.h"
#include "common/sql/RegistryDataLiterals.h"

using namespace amb;

namespace {

constexpr int kSqlServer = 1;
constexpr int kOracle = 2;

struct DataIsCase {
  const char* compare;  // the library's comparison for REGISTRY.DATA
  int engine;
  const char* value;
  const char* expected;
};

// A value must match only itself: LIKE wildcards in it are escaped the engine's way, apostrophes
// doubled, and a library whose comparison is not known yet compares with "=".
TEST(RegistryDataLiteralsTest, DataIsMatchesTheValueItself) {
  const DataIsCase cases[] = {
      {"", kSqlServer, "50%_off", " = '50%_off'"},
      {" = ", kSqlServer, "O'Hara", " = 'O''Hara'"},
      {" LIKE ", kSqlServer, "50%_[x]", " LIKE '50[%][_][[]x]'"},
      {" LIKE ", kOracle, "50%_\\", " LIKE '50\\%\\_\\\\' ESCAPE '\\'"},
      {" LIKE ", kSqlServer, "O'Hara", " LIKE 'O''Hara'"},
  };
  for (const auto& c : cases) {
    SharedState state;
    state.Library.RegistryDataCompare = QLatin1String(c.compare);
    state.Library.DatabaseEngine = c.engine;
    EXPECT_EQ(DataIs(state, QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
        << c.compare << " " << c.engine << " " << c.value;
  }
}

TEST(RegistryDataLiteralsTest, LikeMatchingKeepsTheWildcardsAroundTheValue) {
  SharedState state;
  state.Library.DatabaseEngine = kOracle;
  EXPECT_EQ(LikeMatching(state, QStringLiteral("%"), QStringLiteral("a_b"), QStringLiteral("%")),
            QStringLiteral(" LIKE '%a\\_b%' ESCAPE '\\'"));
}

}  // namespace
