#pragma once
// Where the runner of one statement text keeps the statement the library prepared for it, so that
// running the text again finds it without looking the text up among the library's kept statements.
// The slot does not keep the statement alive: one the library let go is prepared (and kept) anew.
#include <memory>

namespace amb::dmsim {

struct PreparedSlot {
  std::weak_ptr<void> Prepared;  // whether the statement is still the library's
  void* Statement = nullptr;     // the same statement, reached without taking a share in it
};

}  // namespace amb::dmsim
