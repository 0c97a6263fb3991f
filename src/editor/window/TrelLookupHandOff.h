#pragma once
// The editor's people and groups lookups answered by the lookup window.
#include "editor/LookupHandOff.h"

class QWidget;

namespace amb {

struct SharedState;

class TrelLookupHandOff : public LookupHandOff {
 public:
  TrelLookupHandOff(SharedState& state, QWidget* owner) : state_(state), owner_(owner) {}
  void Pick(LookupRequest& request) override;

 private:
  SharedState& state_;
  QWidget* owner_;
};

}  // namespace amb
