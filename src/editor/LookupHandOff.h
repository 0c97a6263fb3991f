#pragma once
// The hand-off through which the editor lets the user pick people or groups from a library table;
// the lookup window answers it.
#include "pickers/LookupRequest.h"

namespace amb {

class LookupHandOff {
 public:
  virtual ~LookupHandOff() = default;
  // Shows the lookup for `request` and leaves the values chosen in its results; none when the user
  // cancelled.
  virtual void Pick(LookupRequest& request) = 0;
};

}  // namespace amb
