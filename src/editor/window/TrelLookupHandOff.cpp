/*
 * Answers each lookup request by showing the lookup window over owner_.
 */
#include "editor/window/TrelLookupHandOff.h"

#include "pickers/windows/TrelLookup.h"

namespace amb {

void TrelLookupHandOff::Pick(LookupRequest& request) {
  ShowLookup(state_, request, owner_);
}

}  // namespace amb
