#pragma once
// Finding the loops of links among folders and cutting each at one link: a folder that holds itself,
// directly or through its sub-folders, has no deepest folder to remove first, and a walk down its
// tree never ends.
#include <set>
#include <vector>

#include "tools/folders/LibraryClearRun.h"

namespace amb {

struct SharedState;

// One link of a folder in a folder of the same library: FOLDER_ITEM's SYSTEM_ID, PARENT, DOCNUMBER.
struct FolderLink {
  int Id = 0;
  int Parent = 0;
  int Item = 0;
};

// A link to cut, and the folders of the loop it closes, in the loop's order from the folder it leads to.
struct LoopCut {
  FolderLink Link;
  std::vector<int> Loop;
};

// The links to cut so that `links` hold no loop. Each loop is cut at a link into a folder of it that
// something outside the loop still leads to (a link from a folder outside it, or a folder of
// `reachedFromOutside`), the newest such link; the newest link of the loop when none is.
std::vector<LoopCut> LinksToCut(const std::vector<FolderLink>& links,
                                const std::set<int>& reachedFromOutside);

// In the cleared library (connected): every loop of links among the folders the run clears is cut as
// LinksToCut says, so that their removal can go deepest first and a stop before they go leaves none
// that nothing leads to. An error is counted when the links could not be read or one of them cut; the
// folders of that loop are then kept, for the next run.
void CutLinkLoops(SharedState& state, LibraryClearRun& run);

}  // namespace amb
