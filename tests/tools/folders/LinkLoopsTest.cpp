// Where the clear cuts a loop of links among its folders: at a link into a folder that something
// outside the loop still leads to, so that no folder is left that nothing reaches; every loop once.
#include <gtest/gtest.h>

#include "tools/folders/LinkLoops.h"

namespace amb::test {
namespace {

struct LoopCase {
  const char* Name;
  std::vector<FolderLink> Links;  // SYSTEM_ID, PARENT, DOCNUMBER
  std::set<int> ReachedFromOutside;
  std::vector<int> Cut;                 // the SYSTEM_IDs of the links cut, in order
  std::vector<std::vector<int>> Loops;  // each cut loop's folders, from the one its cut link led to
};

const LoopCase kLoopCases[] = {
    {"NoLoop", {{1, 100, 120}, {2, 100, 140}, {3, 120, 140}}, {100}, {}, {}},
    {"AFolderInItself", {{1, 100, 120}, {2, 120, 120}}, {100}, {2}, {{120}}},
    // The client folder 305 linked at the end of its matter's sub-folder 322: the loop is cut where
    // its root leads into it, not at the link its matter leads to 322 by.
    {"EnteredFromItsRoot",
     {{1, 305, 310}, {2, 310, 322}, {9, 322, 305}, {3, 310, 330}},
     {305},
     {9},
     {{305, 310, 322}}},
    // Entered through 140, a folder of the clear outside the loop: 120's link from it stays.
    {"EnteredFromAClearedFolderOutside",
     {{1, 140, 120}, {2, 120, 130}, {3, 130, 120}, {4, 100, 140}},
     {100},
     {3},
     {{120, 130}}},
    // Nothing outside leads into the loop: its newest link goes.
    {"EnteredByNothing", {{5, 100, 120}, {7, 120, 130}, {6, 130, 100}}, {}, {7}, {{130, 100, 120}}},
    // Two loops through 100, each cut once.
    {"TwoLoopsThroughOneFolder",
     {{1, 100, 120}, {2, 120, 100}, {3, 100, 130}, {4, 130, 100}},
     {100},
     {2, 4},
     {{100, 120}, {100, 130}}},
};

class LinkLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LinkLoops, EachLoopIsCutWhereItIsEntered) {
  const LoopCase& c = GetParam();
  std::vector<int> cut;
  std::vector<std::vector<int>> loops;
  for (const LoopCut& each : LinksToCut(c.Links, c.ReachedFromOutside)) {
    cut.push_back(each.Link.Id);
    loops.push_back(each.Loop);
  }
  EXPECT_EQ(cut, c.Cut);
  EXPECT_EQ(loops, c.Loops);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkLoops, ::testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace amb::test
