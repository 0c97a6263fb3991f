// The filing and folder seconds a run adds up: each stage's time is added and the sum rounded.
#include <gtest/gtest.h>

#include "filing/FilingSteps.h"

namespace amb {
namespace {

TEST(StageSeconds, TheSumIsRoundedHalvesToEven) {
  const struct {
    double total;
    double seconds;
    double sum;
  } cases[] = {
      {0, 0.4, 0},                                // a stage under half a second adds nothing
      {0, 0.5, 0},                                // a half to the even whole
      {1, 0.5, 2},                                // the sum is rounded: rounding the half alone would leave 1
      {2, 0.5, 2},    {2, 0.51, 3}, {3, 1.5, 4},  // 4.5 to the even 4
      {10, 2.49, 12},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddedSeconds(c.total, c.seconds), c.sum) << c.total << " + " << c.seconds;
}

}  // namespace
}  // namespace amb
