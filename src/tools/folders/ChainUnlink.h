#pragma once
// Taking FOLDER_ITEM rows out of their folders' chains before they are deleted by SQL, so that the
// folders they leave keep one first row and no NEXT pointing at a deleted row.
#include <QString>

namespace amb {

struct SharedState;

// In the connected library, every row that matches `condition` (an SQL condition on FOLDER_ITEM
// without alias) and lies in a chain of this library (its parent folder lives here) hands its
// place on: its predecessor takes its NEXT, and the row after a first row becomes first. The rows
// themselves are left for the caller to delete.
void UnlinkFromChains(SharedState& state, const QString& condition);

}  // namespace amb
