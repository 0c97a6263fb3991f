#pragma once
// A step that may fail without harm, such as one of the start or the end of a session: when it
// fails it is passed over and the caller goes on with the next.

namespace amb {

template <typename Step>
void Skippable(Step step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace amb
