#pragma once
// How a stage of one rule of a document's run ends.

namespace amb {

// How a stage of one rule ends: the next stage follows, the rule is left (its end runs and the
// next rule follows), or the document ends without being finished.
enum class StageEnd { Next, LeaveRule, EndDocument };

}  // namespace amb
