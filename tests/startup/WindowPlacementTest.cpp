/*
 * Places the main window, in twips, from stored left and top edges against the screen and the
 * designed size. Each edge is judged on its own: kept inside the bounds the cases show, below
 * three quarters of its side of the screen, and otherwise centred at the design size. With a
 * design 14280 wide the width comes out 4830, and the height is the design's, raised to 9240 when
 * lower.
 */
#include "StateFixture.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb::test {
namespace {

// A 1920 x 1080 screen and a designed window of 14280 x 9900 twips (frame and bars included).
const QSizeF kScreen(28800, 16200);
const QSizeF kDesign(14280, 9900);
constexpr double kCentredLeft = 28800 / 2.0 - 14280 / 2.0;  // 7260
constexpr double kCentredTop = 16200 / 2.0 - 9900 / 2.0;    // 3150

TEST(WindowPlacementTest, StoredEdgesAreKeptOnlyWellInsideTheScreen) {
  struct Case {
    std::optional<QString> left;
    std::optional<QString> top;
    double expectedLeft;
    double expectedTop;
  };
  // Left 999 and 21600 are centred while 1000 and 21599 are kept; top 500 is centred while 1000
  // and 12149 are kept. Text with no number or an empty one centres, spaces around a number are
  // dropped, and a fraction is kept.
  const Case cases[] = {
      {std::nullopt, std::nullopt, kCentredLeft, kCentredTop},
      {"2000", "1500", 2000, 1500},
      {"2000", "500", 2000, kCentredTop},
      {"500", "1500", kCentredLeft, 1500},
      {"1000", "1000", 1000, 1000},
      {"999", "-3000", kCentredLeft, kCentredTop},
      {"21599", "12149", 21599, 12149},
      {"21600", "12150", kCentredLeft, kCentredTop},  // three quarters of the screen
      {"abc", "", kCentredLeft, kCentredTop},
      {"4000.5", " 2000 ", 4000.5, 2000},
  };
  for (const Case& c : cases) {
    const WindowPlacement placed = PlaceWindow(kScreen, kDesign, c.left, c.top);
    const std::string label = c.left.value_or("-").toStdString() + "/" + c.top.value_or("-").toStdString();
    EXPECT_DOUBLE_EQ(placed.Left, c.expectedLeft) << label;
    EXPECT_DOUBLE_EQ(placed.Top, c.expectedTop) << label;
    EXPECT_DOUBLE_EQ(placed.Width, 4830) << label;
    EXPECT_DOUBLE_EQ(placed.Height, 9900) << label;
  }
}

TEST(WindowPlacementTest, HeightIsRaisedToTheMinimumOnly) {
  // 9000 is raised to 9240, and 9240 stays; the 9900 above was kept as designed.
  EXPECT_DOUBLE_EQ(PlaceWindow(kScreen, QSizeF(14280, 9000), {}, {}).Height, 9240);
  EXPECT_DOUBLE_EQ(PlaceWindow(kScreen, QSizeF(14280, 9240), {}, {}).Height, 9240);
  // The defaults are centred at the design size, before the width changes.
  const WindowPlacement small = PlaceWindow(kScreen, QSizeF(14280, 9000), {}, {});
  EXPECT_DOUBLE_EQ(small.Left, kCentredLeft);
  // Centring uses the 9000 design height, 8100 - 4500 = 3600, not the raised 9240.
  EXPECT_DOUBLE_EQ(small.Top, 16200 / 2.0 - 9000 / 2.0);
}

class StoredPlacementTest : public StateFixture {};

TEST_F(StoredPlacementTest, ReadsTheStoredEdges) {
  // With nothing stored the window is centred; the stored edges are read from the General section,
  // and top 500 falls below 1000 and is centred.
  EXPECT_DOUBLE_EQ(PlaceMainWindow(state, kScreen, kDesign).Left, kCentredLeft);
  settings.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Screen.Left"),
                       QStringLiteral("2400"));
  settings.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Screen.Top"),
                       QStringLiteral("500"));
  const WindowPlacement placed = PlaceMainWindow(state, kScreen, kDesign);
  EXPECT_DOUBLE_EQ(placed.Left, 2400);
  EXPECT_DOUBLE_EQ(placed.Top, kCentredTop);
}

}  // namespace
}  // namespace amb::test
