#pragma once
// "Sort && Fix Folders": the user picks a library and every folder of it that has items is put in
// name order, its chain made whole and its mirror rows written; a box tells the outcome.
namespace amb {

struct SharedState;

// The handler of the menu entry "MNAmbrellisSortAndFix".
void MNAmbrellisSortAndFix_Click(SharedState& state);

}  // namespace amb
